// The page's speed as a pupil meets it, in Chromium with its CPU at its own
// speed and slowed 4 and 6 times (a school's laptop, a low-end phone), in
// both ways of running the module: the first prompt, a key's echo while
// count 2000000 is written, "Abbrechen" and Ctrl-C as the rows start and
// midway through the largest count, and count 100000 with its long tasks.
// Each figure is printed with its spread (min / median / max of its runs).
// The page's tests measure none of this: a loaded machine would fail them.
//
// usage: node bench/page.mjs [RUNS]   (default 5; after cmake --build build-wasm --target web)
// SITE names another built page, as for the page's tests.

import {
  browsers, enter, open, press, repeat, site, slowed, waitForRowPast, waitForTextAtCursor, waitUntilEnded,
  waitUntilReading,
} from '../web/tests/browsers.mjs';
import { serve } from '../web/tests/serve.mjs';

const runs = Number(process.argv[2] ?? 5);
const rates = [1, 4, 6];
const modes = ['jspi', 'asyncify'];

const sorted = (values) => [...values].sort((a, b) => a - b);
const spread = (values, unit = 'ms') => {
  const order = sorted(values);
  return `${order[0].toFixed(0)} / ${order[Math.floor(order.length / 2)].toFixed(0)} / ` +
    `${order.at(-1).toFixed(0)}${unit ? ` ${unit}` : ''} (of ${values.length})`;
};

// From the page's navigation to the program's first wait for a key.
async function firstPrompt(browser, url, rate) {
  const page = await browser.newPage();
  await slowed(page, rate);
  await page.goto(url);
  await waitUntilReading(page);
  const time = await page.evaluate(() => performance.now());
  await page.close();
  return time;
}

// From the browser's taking each key in to the terminal's having shown it,
// while count 2000000 is written.
async function echoes(browser, url, rate) {
  const page = await open(browser, url);
  await slowed(page, rate);
  await page.evaluate(() => {
    window.pressed = [];
    window.echoed = [];
    document.addEventListener('keydown', (event) => {
      if (event.key === 'x') window.pressed.push(event.timeStamp);
    }, true);
    const write = window.terminal.write.bind(window.terminal);
    window.terminal.write = (data, callback) => write(data, () => {
      if (data === 'x') window.echoed.push(performance.now());
      callback?.();
    });
  });
  await enter(page, '2000000');
  await waitForRowPast(page, 2000);
  for (let key = 0; key < 2 * runs; key++) {
    await page.keyboard.press('x');
    await page.waitForFunction((count) => window.echoed.length >= count, { polling: 50 }, key + 1);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const times = await page.evaluate(() => window.echoed.map((time, i) => time - window.pressed[i]));
  await page.close();
  return times;
}

// From the click on "Abbrechen", or the browser's taking Ctrl-C in, to the
// status that says the program has ended; once the first row is shown, or
// past row `past` of the largest count.
async function stop(browser, url, rate, how, past) {
  const page = await open(browser, url);
  await slowed(page, rate);
  await page.evaluate(() => {
    window.stoppedAt = null;
    window.endedAt = null;
    document.querySelector('#stop').addEventListener('click', (event) => {
      window.stoppedAt = event.timeStamp;
    }, { capture: true, once: true });
    document.addEventListener('keydown', (event) => {
      if (event.key === 'c' && event.ctrlKey) window.stoppedAt = event.timeStamp;
    }, true);
    new MutationObserver(() => {
      if (document.querySelector('#status').dataset.state === 'ended') window.endedAt ??= performance.now();
    }).observe(document.querySelector('#status'), { attributes: true });
  });
  await enter(page, '2147483647');
  await waitForRowPast(page, past);
  if (how === 'Abbrechen') await page.click('#stop');
  else await press(page, 'Control+C');
  await waitUntilEnded(page, 130);
  const time = await page.evaluate(() => window.endedAt - window.stoppedAt);
  await page.close();
  return time;
}

// Count 100000: from Enter to the question, and the tasks over 50 ms.
async function count100000(browser, url, rate) {
  const page = await open(browser, url);
  await slowed(page, rate);
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((entry) => entry.duration)))
      .observe({ type: 'longtask' });
  });
  const start = Date.now();
  await enter(page, '100000');
  await waitForTextAtCursor(page, repeat);
  const time = Date.now() - start;
  const tasks = await page.evaluate(() => window.longTasks);
  await page.close();
  return { time, tasks };
}

const server = await serve(site);
const chromium = browsers.find((kind) => kind.name === 'chromium');
const browser = await chromium.launch();
try {
  console.log(`The page's figures, ${runs} runs each, in Chromium ${await browser.version()}, ` +
    `on ${(await import('node:os')).cpus().length} cores with a load average of ` +
    `${(await import('node:os')).loadavg()[0].toFixed(1)}:`);
  for (const mode of modes) {
    const url = `${server.url}?mode=${mode}`;
    for (const rate of rates) {
      const repeatRuns = async (measure) => {
        const values = [];
        for (let run = 0; run < runs; run++) values.push(await measure());
        return values;
      };
      const where = `${mode} ${rate}x`;
      console.log(`${where}: the first prompt ${spread(await repeatRuns(() => firstPrompt(browser, url, rate)))}`);
      console.log(`${where}: a key's echo during count 2000000 ${spread(await echoes(browser, url, rate))}`);
      for (const how of ['Abbrechen', 'Ctrl-C']) {
        for (const [when, past] of [['as the rows start', 0], ['midway', 100000]]) {
          const times = await repeatRuns(() => stop(browser, url, rate, how, past));
          console.log(`${where}: ${how} ${when} to the end ${spread(times)}`);
        }
      }
      const counts = await repeatRuns(() => count100000(browser, url, rate));
      console.log(`${where}: count 100000 in ${spread(counts.map(({ time }) => time))}, tasks over 50 ms ` +
        `${spread(counts.map(({ tasks }) => tasks.length), '')}, the longest ` +
        `${spread(counts.map(({ tasks }) => Math.max(0, ...tasks)))}`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
