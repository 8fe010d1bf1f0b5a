// The page in real browsers, headless: Debian's Chromium in both modes and
// Firefox ESR in JSPI mode. Each dialogue is typed with key events, every
// key only once the text it answers is in the terminal, and the terminal's
// whole text must equal what the same keys give the Linux program on a
// pseudo-terminal (tmux) of the same size.
//
// usage: node --test web/tests/   (after cmake --build build-wasm --target web)
// SITE (default build-wasm/web) is the built page, PROGRAM (default
// build/wertetabelle) the Linux program, SCREENSHOT where the page with a
// table on it is saved (default: not saved).

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = resolve(process.env.SITE ?? join(top, 'build-wasm/web'));
const program = resolve(process.env.PROGRAM ?? join(top, 'build/wertetabelle'));
const bound = 30000;  // ms for any one wait: a page that hangs fails, never blocks the run

// The program's texts, from tests/texts.txt (printf formats: \n, \t).
const texts = Object.fromEntries(readFileSync(join(top, 'tests/texts.txt'), 'utf8').split('\n')
  .filter((line) => line && !line.startsWith('#'))
  .map((line) => line.split('\t'))
  .map(([name, format]) => [name, format.replace(/\\n/g, '\n').replace(/\\t/g, '\t')]));
const ask = texts.prompt.trim();
const repeat = texts.question.trim();
const goodbye = texts.goodbye;

// Each dialogue: waits ([text, how many times it must be in the terminal])
// and keys (key names as puppeteer gives them, or text), in turn. `end` is
// where it ends: 'waits' (the program waits for one more key after its
// goodbye, which the last step gives) or 'input' (it ended at an end of input).
const dialogues = [
  { name: 'a count then n', steps: [[ask, 1], ['3', 'Enter'], [repeat, 1], ['n', 'Enter'], [goodbye, 1], ['Enter']] },
  {
    name: 'j loops, then an upper-case N',
    steps: [[ask, 1], ['2', 'Enter'], [repeat, 1], ['j', 'Enter'], [ask, 2], ['1', 'Enter'], [repeat, 2],
      ['N', 'Enter'], [goodbye, 1], ['Enter']],
  },
  {
    name: 'a stray line where a count is due',
    steps: [[ask, 1], ['abc', 'Enter'], ['2', 'Enter'], [repeat, 1], ['n', 'Enter'], [goodbye, 1], ['Enter']],
  },
  {
    name: 'a count corrected with Backspace',
    steps: [[ask, 1], ['12', 'Backspace', 'Backspace', 'Backspace', '4', 'Enter'], [repeat, 1], ['n', 'Enter'],
      [goodbye, 1], ['Enter']],
  },
  { name: 'Ctrl-D at the count question', steps: [[ask, 1], ['Control+D']], ended: true },
  { name: 'Ctrl-D at the repeat question', steps: [[ask, 1], ['2', 'Enter'], [repeat, 1], ['Control+D']], ended: true },
  { name: 'nein', steps: [[ask, 1], ['1', 'Enter'], [repeat, 1], ['nein', 'Enter']], ended: true },
  {
    name: '5 j on one line',
    steps: [[ask, 1], ['5 j', 'Enter'], [ask, 2], ['1', 'Enter'], [repeat, 2], ['n', 'Enter'], [goodbye, 1],
      ['Enter']],
  },
  { name: 'Ctrl-U erases the line', steps: [[ask, 1], ['77', 'Control+U', '2', 'Enter'], [repeat, 1], ['n', 'Enter'],
    [goodbye, 1], ['Enter']] },
  { name: 'a pasted block', steps: [[ask, 1], [{ paste: '2\nj\n1\nn\n\n' }]], ended: true },
];

const keyBytes = { Enter: '\r', Backspace: '\x7f', 'Control+D': '\x04', 'Control+U': '\x15', 'Control+C': '\x03' };

function lines(text) {
  return text.split('\n').map((line) => line.trimEnd()).join('\n').trimEnd();
}

function countOf(text, part) {
  return text.split(part).length - 1;
}

// The same keys to the Linux program in tmux, each step once the pane shows
// the text it waits for; the pane's whole text and the exit status.
let sessions = 0;
function native(dialogue, columns, rows) {
  // A server of its own for each dialogue: none shares the one still ending.
  sessions += 1;
  const socket = `wertetabelle-web-test-${process.pid}-${sessions}`;
  const statusFile = join(tmpdir(), `${socket}.status`);
  const tmux = (...args) => execFileSync('tmux', ['-L', socket, '-f', '/dev/null', ...args], { encoding: 'utf8' });
  // The options first, so that the pane has them from its start. tmux may
  // mark a pane dead before it knows the status: the shell around the
  // program writes it down.
  tmux('start-server', ';', 'set-option', '-g', 'history-limit', '20000', ';', 'set-option', '-g', 'remain-on-exit', 'on',
    ';', 'set-option', '-g', 'remain-on-exit-format', '', ';',
    'new-session', '-d', '-x', String(columns), '-y', String(rows), 'sh', '-c', '"$0"; echo $? > "$1"', program, statusFile);
  try {
    const text = () => tmux('capture-pane', '-p', '-S', '-', '-E', '-');
    const eventually = (what, check) => {
      const end = Date.now() + bound;
      while (!check()) {
        if (Date.now() > end) throw new Error(`tmux: ${what} never came`);
        spawnSync('sleep', ['0.02']);
      }
    };
    for (const step of dialogue.steps) {
      if (typeof step[1] === 'number') {
        eventually(step[0], () => countOf(text(), step[0]) >= step[1]);
        continue;
      }
      for (const key of step) {
        const bytes = typeof key === 'object' ? key.paste.replaceAll('\n', '\r') : keyBytes[key] ?? key;
        tmux('send-keys', '-H', ...Buffer.from(bytes).toString('hex').match(/../g));
      }
    }
    eventually('the end', () => existsSync(statusFile) && readFileSync(statusFile, 'utf8').endsWith('\n'));
    return { text: lines(text()), status: Number(readFileSync(statusFile, 'utf8')) };
  } finally {
    spawnSync('tmux', ['-L', socket, 'kill-server']);
    rmSync(statusFile, { force: true });
  }
}

const terminalText = (page) => page.evaluate(() => window.terminalText());
const statusText = (page) => page.$eval('#status', (element) => element.textContent);
const ended = /Status (\d+)/;

// A new page at `mode`, once the program waits for its first key; with
// `withoutJspi` in a browser that lacks JavaScript Promise Integration, and
// with `running` false without waiting for the program.
async function open(browser, mode, { withoutJspi = false, running = true } = {}) {
  const page = await browser.newPage();
  page.setDefaultTimeout(bound);
  if (withoutJspi) {
    await page.evaluateOnNewDocument(() => {
      delete WebAssembly.Suspending;
      delete WebAssembly.promising;
    });
  }
  await page.evaluateOnNewDocument(() => {
    // The terminal's whole text, a line a row.
    window.terminalText = () => {
      const buffer = window.terminal.buffer.active;
      const all = [];
      for (let i = 0; i < buffer.length; i++) all.push(buffer.getLine(i).translateToString(true));
      return all.join('\n');
    };
    // The longest time the page's event loop went without running a task.
    window.longestPause = 0;
    let last = performance.now();
    const tick = () => {
      const now = performance.now();
      window.longestPause = Math.max(window.longestPause, now - last);
      last = now;
      setTimeout(tick, 10);
    };
    tick();
  });
  await page.goto(`${siteUrl}?mode=${mode}`);
  if (running) await waitUntilReading(page);
  return page;
}

const waitUntilReading = (page) =>
  page.waitForFunction(() => document.querySelector('#status').dataset.state === 'reading');

async function waitForText(page, part, times) {
  await page.waitForFunction((text, count) => window.terminalText().split(text).length - 1 >= count, {}, part, times);
}

// Types a line and its Enter.
async function enter(page, line) {
  await press(page, line);
  await press(page, 'Enter');
}

async function press(page, key) {
  if (typeof key === 'object') await page.evaluate((text) => window.terminal.paste(text), key.paste);
  else if (key.startsWith('Control+')) {
    await page.keyboard.down('Control');
    await page.keyboard.press(`Key${key.slice(-1)}`);
    await page.keyboard.up('Control');
  } else if (key in keyBytes) await page.keyboard.press(key);
  else await page.keyboard.type(key);
}

let server = null;
let siteUrl = '';
before(async () => {
  assert.ok(existsSync(join(site, 'index.html')), `no page at ${site}: cmake --build build-wasm --target web`);
  assert.ok(existsSync(program), `no Linux program at ${program}`);
  server = await serve(site);
  siteUrl = server.url;
});
after(() => server?.close());

const browsers = [
  { name: 'chromium', modes: ['jspi', 'asyncify'],
    launch: () => puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] }) },
  { name: 'firefox', modes: ['jspi'],
    launch: () => puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true }) },
];

for (const kind of browsers) {
  for (const mode of kind.modes) {
    describe(`${kind.name}, ${mode}`, () => {
      let browser = null;
      before(async () => {
        browser = await kind.launch();
      });
      after(() => browser?.close());

      test('the page names its mode', async () => {
        const page = await open(browser, mode);
        assert.match(await statusText(page), new RegExp(`^${mode} `));
        assert.doesNotMatch(await statusText(page), ended);
        await page.close();
      });

      for (const dialogue of dialogues) {
        test(dialogue.name, async () => {
          const page = await open(browser, mode);
          const size = await page.evaluate(() => [window.terminal.cols, window.terminal.rows]);
          for (const step of dialogue.steps) {
            if (typeof step[1] === 'number') await waitForText(page, step[0], step[1]);
            else for (const key of step) {
              // The final wait: the program is in its read, and has not ended.
              if (!dialogue.ended && step === dialogue.steps.at(-1)) {
                await waitUntilReading(page);
                assert.doesNotMatch(await statusText(page), ended);
              }
              await press(page, key);
            }
          }
          await page.waitForFunction((pattern) => new RegExp(pattern).test(document.querySelector('#status').textContent),
            {}, ended.source);
          const expected = native(dialogue, size[0], size[1]);
          assert.equal(lines(await terminalText(page)), expected.text);
          assert.equal(Number(ended.exec(await statusText(page))[1]), expected.status);
          assert.equal(expected.status, 0);
          if (process.env.SCREENSHOT && kind.name === 'chromium' && mode === 'jspi' && dialogue === dialogues[0]) {
            await page.screenshot({ path: process.env.SCREENSHOT, fullPage: true });
          }
          await page.close();
        });
      }

      test('a browser without JavaScript Promise Integration gets asyncify, and ?mode=jspi says it cannot', async () => {
        const page = await open(browser, '', { withoutJspi: true });
        assert.match(await statusText(page), /^asyncify /);
        await enter(page, '1');
        await waitForText(page, repeat, 1);
        await page.close();
        const forced = await open(browser, 'jspi', { withoutJspi: true, running: false });
        await forced.waitForFunction(() => /^jspi · Dieser/.test(document.querySelector('#status').textContent));
        assert.match(await statusText(forced), /^jspi · .*keine JavaScript Promise Integration/);
        await forced.close();
      });

      test('a reload mid-dialogue starts afresh', async () => {
        const page = await open(browser, mode);
        await enter(page, '2');
        await waitForText(page, repeat, 1);
        await page.reload();
        await waitUntilReading(page);
        assert.equal(lines(await terminalText(page)), `\n${ask}`);
        await enter(page, '1');
        await waitForText(page, repeat, 1);
        assert.equal(countOf(await terminalText(page), 'Zahl n = 0 : 1'), 2);
        await page.close();
      });

      test('Enter after the end starts the program again', async () => {
        const page = await open(browser, mode);
        await press(page, 'Control+D');
        await page.waitForFunction(() => /Status 0/.test(document.querySelector('#status').textContent));
        await press(page, 'Enter');
        await waitUntilReading(page);
        assert.doesNotMatch(await statusText(page), ended);
        assert.equal(lines(await terminalText(page)), `\n${ask}`);
        await page.close();
      });

      test('count 100000 ends with the Linux program\'s last rows, and the page stays responsive', async () => {
        const page = await open(browser, mode);
        await enter(page, '100000');
        await waitForText(page, repeat, 1);
        const shown = lines(await terminalText(page)).split('\n');
        const input = '100000\nn\n\n';
        const output = execFileSync(program, { input, encoding: 'utf8', maxBuffer: 1 << 28 });
        const rows = output.split('\n').map((line) => line.replace('\t', '        '));
        // The last six lines before the question.
        const before = (all) => {
          const question = all.findIndex((line) => line.startsWith(repeat));
          return all.slice(question - 6, question);
        };
        assert.deepEqual(before(shown), before(rows));
        const pause = await page.evaluate(() => window.longestPause);
        console.log(`${kind.name} ${mode}: longest pause of the event loop ${pause.toFixed(0)} ms`);
        assert.ok(pause < 1000, `the page's event loop paused for ${pause} ms`);
        await page.close();
      });

      test(`Ctrl-C during the largest count ends the program with status 130${kind.name === 'chromium' ? ', in bounded memory' : ''}`, async () => {
        const page = await open(browser, mode);
        await enter(page, '2147483647');
        // Well into the zero rows: hundreds of thousands of rows written.
        await page.waitForFunction(() => {
          const buffer = window.terminal.buffer.active;
          const match = /Zahl n = (\d+)/.exec(buffer.getLine(buffer.length - 2)?.translateToString(true) ?? '');
          return match !== null && Number(match[1]) > 300000;
        }, { polling: 100 });
        const heap = kind.name === 'chromium' ? (await page.metrics()).JSHeapUsedSize : 0;
        const start = Date.now();
        await press(page, 'Control+C');
        await page.waitForFunction(() => /Status 130/.test(document.querySelector('#status').textContent));
        console.log(`${kind.name} ${mode}: Ctrl-C to the end ${Date.now() - start} ms, JS heap ${(heap / 2 ** 20).toFixed(0)} MiB`);
        assert.ok(heap < 256 * 2 ** 20, `the page took ${heap} bytes`);
        assert.ok((await terminalText(page)).includes('^C'));
        const pause = await page.evaluate(() => window.longestPause);
        console.log(`${kind.name} ${mode}: longest pause of the event loop ${pause.toFixed(0)} ms`);
        await page.close();
      });
    });
  }
}
