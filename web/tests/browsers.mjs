// What the page's browser tests share: the browsers (Debian's Chromium and
// Firefox ESR, headless, and WebKit for the tests that ask for it), a page
// opened and watched, and the keys typed at it. SITE (default build-wasm/web) is the built page, PROGRAM (default
// build/wertetabelle) the Linux program.

import assert from 'node:assert/strict';
import { after, before, describe, test as nodeTest } from 'node:test';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';
import { launchWebKit } from './webkit.mjs';

export const top = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const site = resolve(process.env.SITE ?? join(top, 'build-wasm/web'));
export const program = resolve(process.env.PROGRAM ?? join(top, 'build/wertetabelle'));
// ms for any one wait: a page that hangs fails, never blocks the run.
export const bound = Number(process.env.WAIT_MS ?? 30000);

export function checkBuilt() {
  assert.ok(existsSync(join(site, 'index.html')), `no page at ${site}: cmake --build build-wasm --target web`);
  assert.ok(existsSync(program), `no Linux program at ${program}`);
}

// The program's texts, from tests/texts.txt (printf formats: \n, \t).
export const texts = Object.fromEntries(readFileSync(join(top, 'tests/texts.txt'), 'utf8').split('\n')
  .filter((line) => line && !line.startsWith('#'))
  .map((line) => line.split('\t'))
  .map(([name, format]) => [name, format.replace(/\\n/g, '\n').replace(/\\t/g, '\t')]));
export const ask = texts.prompt.trim();
export const repeat = texts.question.trim();
export const goodbye = texts.goodbye;

const root = process.getuid?.() === 0;
export const browsers = [
  { name: 'chromium', modes: ['jspi', 'asyncify'],
    // schulserver: a school's own server, reached over plain http.
    launch: () => puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
      args: ['--host-resolver-rules=MAP schulserver 127.0.0.1', ...(root ? ['--no-sandbox'] : [])] }) },
  { name: 'firefox', modes: ['jspi'],
    launch: () => puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
      extraPrefsFirefox: { 'network.dns.localDomains': 'schulserver' } }) },
  // Safari's engine has no JavaScript Promise Integration: the page runs the
  // asyncify copy there. Only where a describe asks for it (webkit.mjs says
  // what its pages can do).
  { name: 'webkit', modes: ['asyncify'], askedFor: true, launch: () => launchWebKit(bound) },
];

// The site's name of a file that the build names by its content
// (main.mjs: main.0123456789ab.mjs), in the site or another `root`.
export function built(file, root = site) {
  const dot = file.lastIndexOf('.');
  const folder = dirname(file);
  const stem = basename(file.slice(0, dot));
  const found = readdirSync(join(root, folder))
    .find((name) => name.startsWith(`${stem}.`) && new RegExp(`^[0-9a-f]{12}\\${file.slice(dot)}$`).test(name.slice(stem.length + 1)));
  return found ? join(folder, found) : file;
}

// A phone's screen, held upright.
export const phone = { width: 375, height: 667, isMobile: true, hasTouch: true };

// The built site on a server of the test file's own, for the whole file:
// the server once it runs.
export function servedSite(options) {
  let server = null;
  before(async () => {
    server = await serve(site, options);
  });
  after(() => server?.close());
  return () => server;
}

export const keyBytes = { Enter: '\r', Backspace: '\x7f', 'Control+D': '\x04', 'Control+U': '\x15', 'Control+C': '\x03' };

export function lines(text) {
  return text.split('\n').map((line) => line.trimEnd()).join('\n').trimEnd();
}

export function countOf(text, part) {
  return text.split(part).length - 1;
}

// A new page at `url` (the site's, with `?mode=`), once the program waits for
// its first key; with `withoutJspi` in a browser that lacks JavaScript
// Promise Integration, with `running` false without waiting for the
// program, and with `viewport` ({ width, height, isMobile, hasTouch }).
// `before` are functions to run in each document before its own scripts.
export async function open(browser, url, { withoutJspi = false, running = true, viewport = null, before = [] } = {}) {
  const page = await browser.newPage();
  page.setDefaultTimeout(bound);
  if (viewport) await page.setViewport(viewport);
  for (const script of before) await page.evaluateOnNewDocument(script);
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
    // The same with each wrapped line whole again, to look for a text in.
    window.unwrappedText = () => {
      const buffer = window.terminal.buffer.active;
      let all = '';
      for (let i = 0; i < buffer.length; i++) {
        const line = buffer.getLine(i);
        const wrapsOn = buffer.getLine(i + 1)?.isWrapped ?? false;
        all += (i > 0 && !line.isWrapped ? '\n' : '') + line.translateToString(!wrapsOn);
      }
      return all;
    };
    // What the page's Content-Security-Policy blocked.
    window.blocked = [];
    document.addEventListener('securitypolicyviolation',
      (event) => window.blocked.push(`${event.effectiveDirective} ${event.blockedURI}`));
  });
  await page.goto(url);
  if (running) await waitUntilReading(page);
  return page;
}

export const terminalText = (page) => page.evaluate(() => window.terminalText());
export const statusText = (page) => page.$eval('#status', (element) => element.textContent);
export const ended = /Status (\d+)/;

export const waitUntilReading = (page) =>
  page.waitForFunction(() => document.querySelector('#status').dataset.state === 'reading');

export const waitUntilEnded = (page, exitStatus) =>
  page.waitForFunction((text) => document.querySelector('#status').dataset.state === 'ended' &&
    document.querySelector('#status').textContent.includes(text), {}, `Status ${exitStatus}`);

export async function waitForText(page, part, times = 1) {
  await page.waitForFunction((text, count) => window.unwrappedText().split(text).length - 1 >= count, {}, part, times);
}

// The same for the few lines up to the cursor's, a look that costs the page
// little, for the tests that measure it while it works; every 250 ms.
export async function waitForTextAtCursor(page, part) {
  await page.waitForFunction((text) => {
    const buffer = window.terminal.buffer.active;
    const cursor = buffer.baseY + buffer.cursorY;
    let near = '';
    for (let i = Math.max(0, cursor - 3); i <= cursor; i++) near += buffer.getLine(i).translateToString(true);
    return near.replace(/\s+/g, ' ').includes(text.replace(/\s+/g, ' '));
  }, { polling: 250 }, part);
}

// Once the last row of a table is past `index`, looked at every 250 ms.
export async function waitForRowPast(page, index) {
  await page.waitForFunction((past) => {
    const buffer = window.terminal.buffer.active;
    const match = /Zahl n = (\d+)/.exec(buffer.getLine(buffer.baseY + buffer.cursorY - 1)?.translateToString(true) ?? '');
    return match !== null && Number(match[1]) > past;
  }, { polling: 250 }, index);
}

// Chromium's CPU slowed `rate` times, as a school's laptop or a low-end
// phone is.
export async function slowed(page, rate) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setCPUThrottlingRate', { rate });
  return session;
}

// The index of a row of the tables ("\tZahl n = 12 : 4096"), or NaN.
export const rowNumber = (row) => Number(/Zahl n = (\d+) :/.exec(row ?? '')?.[1]);

// Types a line and its Enter.
export async function enter(page, line) {
  await press(page, line);
  await press(page, 'Enter');
}

export async function press(page, key, options = {}) {
  if (typeof key === 'object') await page.evaluate((text) => window.terminal.paste(text), key.paste);
  else if (key.startsWith('Control+')) {
    await page.keyboard.down('Control');
    await page.keyboard.press(`Key${key.slice(-1)}`, options);
    await page.keyboard.up('Control');
  } else if (key in keyBytes) await page.keyboard.press(key);
  else await page.keyboard.type(key);
}

// The same describe for each browser and mode it runs (or `only` the one
// browser named; WebKit too with `webkit`), with the browser launched for
// it: body(kind, mode, () => browser).
export function eachBrowser(title, body, { modes = null, only = null, webkit = false } = {}) {
  for (const kind of browsers.filter((one) => (only === null || one.name === only) && (!one.askedFor || webkit))) {
    const wanted = (modes ?? kind.modes).filter((mode) => kind.modes.includes(mode));
    // WebKit, asked for, runs in the one mode it has.
    if (wanted.length === 0 && kind.askedFor) wanted.push(kind.modes[0]);
    for (const mode of wanted) describeWith(`${kind.name}, ${mode}: ${title}`, kind, mode, body);
  }
}

// No browser test takes longer than this, however it fails: a page stuck
// in a loop never answers an evaluate, which has no bound of its own.
export const testBound = 6 * bound;

// node:test's test, with that bound: test(name, [options,] fn).
export function test(name, options, fn) {
  return fn === undefined ? nodeTest(name, { timeout: testBound }, options)
    : nodeTest(name, { timeout: testBound, ...options }, fn);
}

function describeWith(title, kind, mode, body) {
  describe(title, () => {
    let browser = null;
    before(async () => {
      checkBuilt();
      browser = await kind.launch();
    });
    after(async () => {
      if (!browser) return;
      // A page stuck in a loop may keep the browser from closing: its
      // process goes regardless.
      await Promise.race([browser.close(), new Promise((resolve) => setTimeout(resolve, 10000).unref())]);
      browser.process?.()?.kill('SIGKILL');
    });
    body(kind, mode, () => browser);
  });
}

// Once a file's tests are done, nothing they left open (a browser, a
// server's socket, a timer) keeps it running: after a while the file ends,
// and fails, saying what was left.
after(() => {
  setTimeout(() => {
    console.error(`left open after the tests: ${process.getActiveResourcesInfo().join(', ')}`);
    process.exit(1);
  }, 10000).unref();
});
