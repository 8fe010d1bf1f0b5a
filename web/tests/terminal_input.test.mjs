// What a person gives the terminal besides the keys it reads, in real
// browsers: Ctrl+V pastes, Ctrl+C copies a selection and leaves the
// program running, text without key events is typed, a swipe scrolls; and
// the keyboard alone: Tab and Shift+Tab leave the terminal without typing,
// the buttons take Enter and Space, and after "Abbrechen" Enter restarts.

import { before } from 'node:test';
import assert from 'node:assert/strict';
import {
  ask, eachBrowser, ended, enter, goodbye, open, press, repeat, statusText, terminalText, waitForText,
  waitUntilEnded, waitUntilReading, phone, servedSite, test,
} from './browsers.mjs';

const served = servedSite();

eachBrowser('input besides the keys', (kind, mode, browser) => {
  const url = () => `${served().url}?mode=${mode}`;
  const chromium = kind.name === 'chromium';
  // Chromium's key events carry the editing command that the key would
  // have in a text field; Firefox's run it as a user's would.
  const commands = (name) => (chromium ? { commands: [name] } : {});

  before(async () => {
    if (chromium) {
      await browser().defaultBrowserContext()
        .overridePermissions(served().url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    }
  });

  test('Ctrl+V pastes the clipboard as typed text', async () => {
    const page = await open(browser(), url());
    await page.evaluate(() => navigator.clipboard.writeText('4\nn\n'));
    await press(page, 'Control+V', commands('paste'));
    await waitForText(page, goodbye);
    const text = await terminalText(page);
    assert.ok(text.includes('Zahl n = 4 : 24'), text);
    assert.ok(!text.includes('^V'), text);
    await page.close();
  });

  test('Ctrl+C over a selection copies it, and the program goes on; without one it interrupts', async () => {
    const page = await open(browser(), url());
    await enter(page, '3');
    await waitForText(page, repeat);
    await waitUntilReading(page);
    const row = await page.evaluate(() => {
      const buffer = window.terminal.buffer.active;
      for (let i = 0; i < buffer.length; i++) {
        if (buffer.getLine(i).translateToString(true).includes('Zahl n = 3 : 8')) return i;
      }
      return -1;
    });
    await page.evaluate((line) => window.terminal.selectLines(line, line), row);
    await press(page, 'Control+C', commands('copy'));
    assert.equal((await page.evaluate(() => navigator.clipboard.readText())).trim(), 'Zahl n = 3 : 8');
    assert.ok(!(await terminalText(page)).includes('^C'));
    assert.doesNotMatch(await statusText(page), ended);
    await enter(page, 'n');
    await waitForText(page, goodbye);
    await page.evaluate(() => window.terminal.clearSelection());
    await press(page, 'Control+C', commands('copy'));
    await waitUntilEnded(page, 130);
    assert.ok((await terminalText(page)).includes('^C'));
    await page.close();
  });

  test('a selection copies as the program wrote it: the tab before each row, a wrapped line once', async () => {
    const page = await open(browser(), url());
    await enter(page, '3');
    await waitForText(page, repeat);
    await waitUntilReading(page);
    const rowOf = (text) => page.evaluate((part) => {
      const buffer = window.terminal.buffer.active;
      for (let i = 0; i < buffer.length; i++) if (buffer.getLine(i).translateToString(true).includes(part)) return i;
      return -1;
    }, text);
    const copied = async (select) => {
      await page.evaluate(select);
      await press(page, 'Control+C', commands('copy'));
      return page.evaluate(() => navigator.clipboard.readText());
    };
    const two = await rowOf('Zahl n = 2 : 4');
    assert.equal(await copied(`window.terminal.selectLines(${two}, ${two})`), '\tZahl n = 2 : 4');
    assert.equal(await copied(`window.terminal.selectLines(${two}, ${two + 1})`), '\tZahl n = 2 : 4\n\tZahl n = 3 : 8');
    // A part of a row, from within the tab's blanks.
    assert.equal(await copied(`window.terminal.select(3, ${two}, 11)`), '\tZahl n');
    // The question wrapped over two rows, on a narrow screen.
    await page.setViewport({ width: 320, height: 600 });
    await page.waitForFunction(() => window.terminal.cols < 60);
    const question = await rowOf('Wollen Sie');
    assert.equal(await copied(`window.terminal.selectLines(${question}, ${question + 1})`), repeat);
    await page.close();
  });

  test('text that comes without key events (dictation, an input method) is typed', async () => {
    const page = await open(browser(), url());
    if (chromium) await page.keyboard.sendCharacter('12');
    else {
      // Firefox's driver sends a single character only: the event that
      // dictation fires, as the browser would.
      await page.$eval('.xterm-helper-textarea', (element) => {
        element.value += '12';
        element.dispatchEvent(new InputEvent('input', { data: '12', inputType: 'insertText', bubbles: true }));
      });
    }
    await page.waitForFunction(() => window.unwrappedText().trimEnd().endsWith('12'));
    await press(page, 'Enter');
    await waitForText(page, repeat);
    const text = await terminalText(page);
    assert.ok(text.includes('Zahl n = 12 : 479001600'), text);
    assert.ok(!text.includes('Zahl n = 1212'), text);
    await page.close();
  });

  test('a swipe over the terminal scrolls its lines, not the page', async () => {
    const page = await open(browser(), url(), { viewport: phone });
    await enter(page, '40');
    await waitForText(page, repeat);
    const where = () => page.evaluate(() => [window.terminal.buffer.active.viewportY, window.scrollY]);
    const [bottom] = await where();
    assert.ok(bottom > 40, `only ${bottom} lines above the screen`);
    const box = await page.$eval('#terminal', (element) => {
      const rect = element.getBoundingClientRect();
      return { x: rect.x + rect.width / 2, top: rect.top + 20, bottom: rect.bottom - 20 };
    });
    // The finger down the terminal: back to earlier lines.
    await page.touchscreen.touchStart(box.x, box.top);
    for (let step = 1; step <= 10; step++) await page.touchscreen.touchMove(box.x, box.top + (box.bottom - box.top) * step / 10);
    // The finger rests before it leaves: no flick.
    await new Promise((resolve) => setTimeout(resolve, 300));
    await page.touchscreen.touchEnd();
    await new Promise((resolve) => setTimeout(resolve, 300));
    const [up, pageScroll] = await where();
    const rowHeight = await page.evaluate(() =>
      window.terminal.element.querySelector('.xterm-screen').getBoundingClientRect().height / window.terminal.rows);
    // A line for each row's height the finger moved.
    const expected = Math.trunc((box.bottom - box.top) / rowHeight);
    assert.ok(Math.abs(bottom - up - expected) <= 1, `${bottom - up} lines scrolled for ${expected} rows' height`);
    assert.equal(pageScroll, 0);
    // The swipe is the terminal's alone: a phone's browser neither pans nor
    // reloads the page for it (pull to refresh, which no headless browser does).
    assert.equal(await page.$eval('#terminal', (element) => getComputedStyle(element).touchAction), 'none');
    await page.close();
  });

  test('a flick scrolls on after the finger has left: row 31 of count 100 within four flicks', async () => {
    const page = await open(browser(), url(), { viewport: phone });
    await enter(page, '100');
    await waitForText(page, repeat);
    const box = await page.$eval('#terminal', (element) => {
      const rect = element.getBoundingClientRect();
      return { x: rect.x + rect.width / 2, top: rect.top + 20, bottom: rect.bottom - 20 };
    });
    const row31 = await page.evaluate(() => {
      const buffer = window.terminal.buffer.active;
      for (let i = 0; i < buffer.length; i++) if (buffer.getLine(i).translateToString(true).includes('Zahl n = 31 :')) return i;
      return -1;
    });
    const top = () => page.evaluate(() => window.terminal.buffer.active.viewportY);
    let flicks = 0;
    const scrolled = [];
    while ((await top()) > row31 && flicks < 8) {
      flicks++;
      const from = await top();
      // Half the terminal's height, quickly, and away.
      await page.touchscreen.touchStart(box.x, box.top);
      for (let step = 1; step <= 5; step++) {
        await page.touchscreen.touchMove(box.x, box.top + ((box.bottom - box.top) / 2) * (step / 5));
      }
      await page.touchscreen.touchEnd();
      // Until it has come to rest.
      let last = -1;
      while (last !== (await top())) {
        last = await top();
        await new Promise((resolve) => setTimeout(resolve, 150));
      }
      scrolled.push(from - last);
    }
    console.log(`${kind.name}: flicks of half the terminal's height scrolled ${scrolled.join(', ')} lines`);
    assert.ok(flicks <= 4, `${flicks} flicks to row 31: ${scrolled}`);
    await page.close();
  });

  test('asked for less motion, a flick stops where the finger leaves the terminal', async (context) => {
    if (!chromium) {
      context.skip('puppeteer asks only Chromium for less motion, page by page');
      return;
    }
    const page = await open(browser(), url(), { viewport: phone });
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    await enter(page, '100');
    await waitForText(page, repeat);
    const box = await page.$eval('#terminal', (element) => {
      const rect = element.getBoundingClientRect();
      return { x: rect.x + rect.width / 2, top: rect.top + 20, bottom: rect.bottom - 20 };
    });
    const top = () => page.evaluate(() => window.terminal.buffer.active.viewportY);
    await page.touchscreen.touchStart(box.x, box.top);
    for (let step = 1; step <= 5; step++) {
      await page.touchscreen.touchMove(box.x, box.top + ((box.bottom - box.top) / 2) * (step / 5));
    }
    // Once the page has drawn the last move.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const left = await top();
    await page.touchscreen.touchEnd();
    // Long past the frames a glide would have taken.
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await top(), left);
    await page.close();
  });
}, { modes: ['jspi'] });

// A phone's keyboard as Android's send their text: keyCode 229 on the key
// events and the text in an input event, in each order they come in, or as
// a composition. Chromium alone lets a test send such events.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const phoneKeyboards = {
  'keydown 229, text, keyup, back to back': async (session, text) => {
    for (const character of text) {
      await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 229, key: 'Unidentified' });
      await session.send('Input.insertText', { text: character });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229, key: 'Unidentified' });
    }
  },
  'keydown 229, text, keyup, 30 ms apart': async (session, text) => {
    for (const character of text) {
      await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 229, key: 'Unidentified' });
      await sleep(30);
      await session.send('Input.insertText', { text: character });
      await sleep(30);
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229, key: 'Unidentified' });
      await sleep(30);
    }
  },
  'a composition, then its commit': async (session, text) => {
    for (let length = 1; length <= text.length; length++) {
      await session.send('Input.imeSetComposition', { text: text.slice(0, length), selectionStart: length, selectionEnd: length });
    }
    await session.send('Input.insertText', { text });
  },
  'text alone': async (session, text) => {
    for (const character of text) await session.send('Input.insertText', { text: character });
  },
};

eachBrowser('a phone\'s keyboard', (kind, mode, browser) => {
  const url = () => `${served().url}?mode=${mode}`;
  for (const [name, send] of Object.entries(phoneKeyboards)) {
    test(`${name}: each character typed once, on each of several fresh pages`, async () => {
      for (let run = 0; run < 4; run++) {
        const page = await open(browser(), url(), { viewport: phone });
        const session = await page.createCDPSession();
        await send(session, '21');
        await sleep(50);
        await press(page, 'Enter');
        await page.waitForFunction((question) => window.unwrappedText().includes(question), { timeout: 3000 }, repeat)
          .catch(() => {});
        const line = (await page.evaluate(() => window.unwrappedText())).split(ask)[1]?.split('\n')[0].trim();
        assert.equal(line, '21', `run ${run + 1}: typed "${line}"`);
        await page.close();
      }
    });
  }
}, { modes: ['jspi'], only: 'chromium' });

eachBrowser('the keyboard alone', (kind, mode, browser) => {
  const url = () => `${served().url}?mode=${mode}`;
  const focused = (page) => page.evaluate(() => document.activeElement?.id ||
    document.activeElement?.className || document.activeElement?.tagName);
  const shiftTab = async (page) => {
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
  };

  test('Tab and Shift+Tab leave the terminal for its button and type nothing into the line', async () => {
    const page = await open(browser(), url());
    await press(page, '12');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'stop');
    await shiftTab(page);
    assert.match(await focused(page), /xterm-helper-textarea/);
    // Out of the terminal backwards too (to the introduction, or out of
    // the page), and in again.
    await shiftTab(page);
    assert.doesNotMatch(await focused(page), /xterm-helper-textarea/);
    // Back into the terminal, as a click there does.
    await page.evaluate(() => window.terminal.focus());
    await press(page, 'Enter');
    await waitForText(page, repeat);
    await waitUntilReading(page);
    const text = await terminalText(page);
    assert.ok(text.includes('Zahl n = 12 : 4096') && !text.includes(goodbye), text.slice(-300));
    await page.close();
  });

  test('Enter on "Abbrechen" stops the program, Enter then restarts it, and Space on "Neu starten" too', async () => {
    const page = await open(browser(), url());
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await waitUntilEnded(page, 130);
    assert.equal(await focused(page), 'again');
    await page.keyboard.press('Enter');
    await waitUntilReading(page);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await waitUntilEnded(page, 130);
    await page.keyboard.press(' ');
    await waitUntilReading(page);
    await enter(page, '1');
    await waitForText(page, repeat);
    await page.close();
  });

  test('after "Abbrechen" is clicked or tapped, Enter restarts the program', async () => {
    const page = await open(browser(), url());
    await page.click('#stop');
    await waitUntilEnded(page, 130);
    await page.keyboard.press('Enter');
    await waitUntilReading(page);
    await page.close();
    // WebKit's pages here take no touch.
    if (kind.name === 'webkit') return;
    const tapped = await open(browser(), url(), { viewport: phone });
    await tapped.tap('#stop');
    await waitUntilEnded(tapped, 130);
    await tapped.keyboard.press('Enter');
    await waitUntilReading(tapped);
    await tapped.close();
  });
}, { webkit: true });
