// The page on a phone, a tablet turned and a large screen, in real
// browsers: the status and its buttons in view, "Abbrechen" by touch, the
// terminal fitted to its box whenever the box changes; whole rows on the
// smallest phones, a font for a projector, forced colours.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import {
  eachBrowser, enter, goodbye, open, press, repeat, terminalText, waitForRowPast, waitForText, waitUntilEnded,
  waitUntilReading, phone, servedSite, site, test,
} from './browsers.mjs';
import { serve } from './serve.mjs';

const served = servedSite();

// axe-core, the accessibility check web developers run, put into the page
// from the test (the page's own policy lets no such script in).
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
async function accessibilityViolations(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => (await window.axe.run()).violations
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`));
}

// The rows of the tables that the terminal wrapped onto a second row.
const splitRows = (page) => page.evaluate(() => {
  const buffer = window.terminal.buffer.active;
  const rows = [];
  for (let i = 1; i < buffer.length; i++) {
    const before = buffer.getLine(i - 1).translateToString(true);
    if (buffer.getLine(i).isWrapped && before.includes('Zahl n')) rows.push(before);
  }
  return rows;
});

// Whether the element is shown whole within the window as it stands.
const inView = (page, selector) => page.$eval(selector, (element) => {
  const rect = element.getBoundingClientRect();
  return !element.hidden && rect.height > 0 && rect.top >= 0 && rect.bottom <= window.innerHeight &&
    rect.left >= 0 && rect.right <= window.innerWidth;
});

// The terminal's columns and rows, and whether they fill its box: as many
// as fit, and none more.
const fitted = (page) => page.evaluate(() => {
  const terminal = window.terminal;
  const box = document.getElementById('terminal');
  const style = getComputedStyle(box);
  const width = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const height = box.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  const screen = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
  const cell = { width: screen.width / terminal.cols, height: screen.height / terminal.rows };
  return {
    cols: terminal.cols,
    rows: terminal.rows,
    fits: screen.width <= width && screen.height <= height + 0.5,
    full: width - screen.width < 2 * cell.width + 20 && height - screen.height < cell.height + 1,
    cursorShown: terminal.buffer.active.cursorX < terminal.cols,
  };
});

eachBrowser('the layout', (kind, mode, browser) => {
  const url = () => `${served().url}?mode=${mode}`;

  test('on a phone the status and "Neu starten" are in view at the end, "Abbrechen" while it runs', async () => {
    const page = await open(browser(), url(), { viewport: phone });
    assert.ok(await inView(page, '#stop'));
    const start = await fitted(page);
    assert.ok(start.fits);
    await enter(page, '40');
    await waitForText(page, repeat);
    await enter(page, 'n');
    await waitForText(page, goodbye);
    await waitUntilReading(page);
    assert.ok(await inView(page, '#status'));
    await press(page, 'Enter');
    await waitUntilEnded(page, 0);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    assert.ok(await inView(page, '#status'), 'the status is out of view');
    assert.ok(await inView(page, '#again'), '"Neu starten" is out of view');
    // The status's words changed, the terminal's rows did not.
    assert.equal((await fitted(page)).rows, start.rows);
    assert.equal(await page.$eval('#stop', (element) => element.hidden), true);
    await page.tap('#again');
    await waitUntilReading(page);
    assert.ok(await inView(page, '#stop'));
    await page.close();
  });

  test('the terminal keeps its box from the page\'s load to the program\'s end', async () => {
    // A site of its own, which no service worker answers for.
    const server = await serve(site);
    const page = await browser().newPage();
    await page.setViewport(phone);
    // The module held back: the page as it stands while it loads.
    let module = null;
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (request.url().endsWith('.wasm')) module = request;
      else request.continue();
    });
    await page.goto(`${server.url}?mode=${mode}`);
    await page.waitForFunction(() => document.querySelector('#status').dataset.state === 'loading');
    const box = () => page.$eval('#terminal', (element) => element.getBoundingClientRect().height);
    const loading = await box();
    while (module === null) await new Promise((resolve) => setTimeout(resolve, 20));
    await module.continue();
    await waitUntilReading(page);
    assert.equal(await box(), loading);
    await enter(page, '1');
    await enter(page, 'n');
    await page.waitForFunction(() => document.querySelector('#status').textContent.includes('verabschiedet'));
    assert.equal(await box(), loading);
    await press(page, 'Enter');
    await waitUntilEnded(page, 0);
    assert.equal(await box(), loading);
    await page.close();
    server.close();
  });

  test('"Abbrechen", tapped during the largest count, ends the program as Ctrl-C does', async () => {
    const page = await open(browser(), url(), { viewport: phone });
    await enter(page, '2147483647');
    // Past row 2000, whichever row the terminal holds when it is looked at.
    await waitForRowPast(page, 2000);
    await page.tap('#stop');
    await waitUntilEnded(page, 130);
    assert.ok((await terminalText(page)).includes('^C'));
    assert.ok(await inView(page, '#again'));
    await page.close();
  });

  test('the terminal refits when the window gets narrower or wider, and the dialogue goes on', async () => {
    const page = await open(browser(), url(), { viewport: { width: 1024, height: 768 } });
    const wide = await fitted(page);
    assert.ok(wide.fits && wide.full, JSON.stringify(wide));
    await enter(page, '3');
    await waitForText(page, repeat);
    // Made narrow, then turned as a phone turns. (Puppeteer reloads a page
    // whose viewport changes to a phone's, so the window only changes size.)
    await page.setViewport({ width: 375, height: 667 });
    await page.waitForFunction((cols) => window.terminal.cols < cols, {}, wide.cols);
    const narrow = await fitted(page);
    assert.ok(narrow.fits && narrow.full && narrow.cursorShown, JSON.stringify(narrow));
    // The question the cursor waits after is shown whole, wrapped.
    assert.ok((await page.evaluate(() => window.unwrappedText())).trimEnd().endsWith(repeat));
    await enter(page, 'j');
    await enter(page, '2');
    await waitForText(page, repeat, 2);
    await page.setViewport({ width: 667, height: 375 });
    await page.waitForFunction((cols) => window.terminal.cols > cols, {}, narrow.cols);
    const landscape = await fitted(page);
    assert.ok(landscape.fits && landscape.full && landscape.cursorShown, JSON.stringify(landscape));
    await enter(page, 'n');
    await waitForText(page, goodbye);
    await press(page, 'Enter');
    await waitUntilEnded(page, 0);
    await page.close();
  });

  test('on the smallest phones (320 and 340 px) every row is whole, and the page does not scroll', async () => {
    for (const size of [{ width: 320, height: 568 }, { width: 340, height: 640 }, { width: 320, height: 256 }]) {
      const page = await open(browser(), url(), { viewport: { ...size, isMobile: true, hasTouch: true } });
      const where = `at ${size.width}x${size.height}`;
      assert.ok((await fitted(page)).cols >= 36, `${where}: ${JSON.stringify(await fitted(page))}`);
      await enter(page, '40');
      await waitForText(page, repeat);
      assert.deepEqual(await splitRows(page), [], `${where}: rows split`);
      assert.ok(await inView(page, '#status'), `${where}: the status is out of view`);
      assert.ok(await inView(page, '#stop'), `${where}: "Abbrechen" is out of view`);
      const scroll = await page.evaluate(() => [document.documentElement.scrollHeight - window.innerHeight,
        document.documentElement.scrollWidth - window.innerWidth]);
      assert.deepEqual(scroll, [0, 0], `${where}: the page scrolls`);
      if (size.height === 568) {
        const share = await page.$eval('#terminal', (element) => element.getBoundingClientRect().height / window.innerHeight);
        assert.ok(share > 0.6 && (await fitted(page)).rows >= 20, `${where}: the terminal takes ${share} of the screen`);
      }
      await page.close();
    }
  });

  test('a projector\'s rows are large, and forced colours keep the cursor and the terminal\'s edge', async () => {
    const page = await open(browser(), url(), { viewport: { width: 1920, height: 1080 } });
    const font = await page.evaluate(() => window.terminal.options.fontSize);
    assert.ok(font >= 24 && (await fitted(page)).cols >= 60, `font ${font} px`);
    await page.close();
    if (kind.name !== 'chromium') return;
    const forced = await browser().newPage();
    const session = await forced.createCDPSession();
    await session.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
    await forced.goto(url());
    await waitUntilReading(forced);
    const look = await forced.$eval('#terminal', (element) => {
      const style = getComputedStyle(element);
      return { adjust: style.forcedColorAdjust, edge: `${style.borderTopStyle} ${parseFloat(style.borderTopWidth) > 0}` };
    });
    assert.deepEqual(look, { adjust: 'none', edge: 'solid true' });
    await forced.close();
  });

  test('axe-core finds nothing to mend, on a phone and a large screen, while the program waits and once it has ended', async () => {
    for (const viewport of [phone, { width: 1280, height: 800 }]) {
      const page = await open(browser(), url(), { viewport });
      await enter(page, '3');
      await waitForText(page, repeat);
      await waitUntilReading(page);
      assert.deepEqual(await accessibilityViolations(page), [], `${viewport.width} px, waiting`);
      await press(page, 'Control+D');
      await waitUntilEnded(page, 0);
      assert.deepEqual(await accessibilityViolations(page), [], `${viewport.width} px, ended`);
      await page.close();
    }
  });

  test('a window narrowed to a phone\'s width after it was drawn gets what a phone gets', async () => {
    const page = await open(browser(), url(), { viewport: { width: 1280, height: 800 } });
    assert.equal(await page.$eval('#about', (element) => element.open), true);
    await page.setViewport({ width: 320, height: 568 });
    await page.waitForFunction(() => !document.getElementById('about').open);
    await page.waitForFunction(() => window.terminal.cols < 60);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const share = await page.$eval('#terminal', (element) => element.getBoundingClientRect().height / window.innerHeight);
    const rows = (await fitted(page)).rows;
    console.log(`${kind.name}: narrowed to 320x568, the terminal has ${rows} rows, ${share.toFixed(2)} of the height`);
    assert.ok(share > 0.6 && rows >= 20, `${rows} rows, ${share} of the height`);
    await page.setViewport({ width: 1280, height: 800 });
    await page.waitForFunction(() => document.getElementById('about').open);
    await page.close();
  });

  test('36 columns at every width from 300 to 440 px, so that no row of the tables wraps', async () => {
    const page = await open(browser(), url(), { viewport: { width: 440, height: 640 } });
    const short = [];
    for (let width = 300; width <= 440; width++) {
      await page.setViewport({ width, height: 640 });
      await page.waitForFunction((wide) => document.documentElement.clientWidth === wide, {}, width);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const { cols, fits } = await fitted(page);
      if (cols < 36 || !fits) short.push(`${width} px: ${cols}`);
    }
    assert.deepEqual(short, []);
    await page.close();
  });

  test('a dark scheme makes the page around the terminal dark, its words readable; the light one stays', async (context) => {
    if (kind.name !== 'chromium') {
      context.skip('puppeteer asks only Chromium for a colour scheme, page by page');
      return;
    }
    const look = async (scheme) => {
      const page = await open(browser(), url(), { viewport: phone });
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      const violations = await accessibilityViolations(page);
      await page.close();
      return { background, violations };
    };
    const dark = await look('dark');
    const [red, green, blue] = dark.background.match(/\d+/g).map(Number);
    assert.ok(red + green + blue < 3 * 64, dark.background);
    assert.deepEqual(dark.violations, []);
    assert.equal((await look('light')).background, 'rgb(244, 244, 240)');
  });

  test('zoomed to 200% and 400% on a 1280x720 laptop: no row wrapped, the question in view, the buttons in reach', async () => {
    for (const size of [{ width: 640, height: 360 }, { width: 320, height: 180 }]) {
      const where = `at ${size.width}x${size.height}`;
      const page = await open(browser(), url(), { viewport: size });
      await enter(page, '40');
      await waitForText(page, repeat);
      await waitUntilReading(page);
      assert.deepEqual(await splitRows(page), [], `${where}: rows split`);
      // The cursor's row among those the terminal shows.
      const cursorShown = await page.evaluate(() => {
        const buffer = window.terminal.buffer.active;
        return buffer.baseY + buffer.cursorY >= buffer.viewportY &&
          buffer.baseY + buffer.cursorY < buffer.viewportY + window.terminal.rows;
      });
      assert.ok(cursorShown, `${where}: the question is out of view`);
      // Reachable: in view, or once the page is scrolled to them.
      for (const button of ['#stop', '#save']) {
        await page.$eval(button, (element) => element.scrollIntoView({ block: 'nearest' }));
        assert.ok(await inView(page, button), `${where}: ${button} out of reach`);
      }
      await page.close();
    }
  });

  test('a large screen is used: the terminal takes most of it', async () => {
    const page = await open(browser(), url(), { viewport: { width: 1920, height: 1080 } });
    const share = await page.$eval('#terminal', (element) => {
      const rect = element.getBoundingClientRect();
      return [rect.width / window.innerWidth, rect.height / window.innerHeight];
    });
    assert.ok(share[0] > 0.7 && share[1] > 0.6, `the terminal takes ${share} of the window`);
    assert.ok((await fitted(page)).full);
    assert.ok(await inView(page, '#status'));
    await page.close();
  });
}, { modes: ['jspi'] });
