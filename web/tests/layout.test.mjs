// The page on a phone, a tablet turned and a large screen, in real
// browsers: the status and its buttons in view, "Abbrechen" by touch, the
// terminal fitted to its box whenever the box changes.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  eachBrowser, enter, goodbye, open, press, repeat, terminalText, waitForText, waitUntilEnded,
  waitUntilReading,
  phone, servedSite,
} from './browsers.mjs';

const served = servedSite();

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
    assert.ok((await fitted(page)).fits);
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
    assert.equal(await page.$eval('#stop', (element) => element.hidden), true);
    await page.tap('#again');
    await waitUntilReading(page);
    assert.ok(await inView(page, '#stop'));
    await page.close();
  });

  test('"Abbrechen", tapped during the largest count, ends the program as Ctrl-C does', async () => {
    const page = await open(browser(), url(), { viewport: phone });
    await enter(page, '2147483647');
    await page.waitForFunction(() => window.terminalText().includes('Zahl n = 2000'), { polling: 50 });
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
