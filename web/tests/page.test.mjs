// The page's dialogues in real browsers: each typed with key events, every
// key only once the text it answers is in the terminal, and the terminal's
// whole text must equal what the same keys give the Linux program on a
// pseudo-terminal (tmux) of the same size. Then what the page says of the
// program, its restart, its flow control and its interrupt.
//
// usage: node --test web/tests/   (after cmake --build build-wasm --target web)
// SCREENSHOT names where the page with a table on it is saved (default: not saved).

import { after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  ask, countOf, eachBrowser, ended, enter, goodbye, keyBytes, lines, open, press, program, repeat, servedSite,
  statusText, terminalText, waitForRowPast, waitForText, waitUntilEnded, waitUntilReading, bound, built, site,
  rowNumber, slowed, test,
} from './browsers.mjs';
import { moduleFile } from '../program.mjs';
import { serve } from './serve.mjs';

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

// tmux servers of the tests' own, with their sockets in a folder that goes
// with the run.
const sockets = mkdtempSync(join(tmpdir(), 'wertetabelle-web-test-'));
after(() => {
  const left = spawnSync('pgrep', ['-f', sockets], { encoding: 'utf8' }).stdout.trim();
  rmSync(sockets, { recursive: true, force: true });
  assert.equal(left, '', 'tmux servers of the tests still run');
});

// The same keys to the Linux program in tmux, each step once the pane shows
// the text it waits for; the pane's whole text at each wait and at the end,
// and the exit status.
let sessions = 0;
function native(dialogue, columns, rows) {
  // A server of its own for each dialogue: none shares the one still ending.
  sessions += 1;
  const socket = join(sockets, String(sessions));
  const statusFile = `${socket}.status`;
  const tmux = (...args) => execFileSync('tmux', ['-S', socket, '-f', '/dev/null', ...args], { encoding: 'utf8' });
  // The options first, so that the pane has them from its start. tmux may
  // mark a pane dead before it knows the status: the shell around the
  // program writes it down.
  tmux('start-server', ';', 'set-option', '-g', 'history-limit', '20000', ';', 'set-option', '-g', 'remain-on-exit', 'on',
    ';', 'set-option', '-g', 'remain-on-exit-format', '', ';',
    'new-session', '-d', '-x', String(columns), '-y', String(rows), 'sh', '-c', '"$0"; echo $? > "$1"', program, statusFile);
  try {
    const text = () => tmux('capture-pane', '-p', '-S', '-', '-E', '-');
    // Fails at once where the program has ended without it.
    const eventually = (what, check) => {
      const end = Date.now() + bound;
      while (!check()) {
        if (Date.now() > end || (what !== 'the end' && existsSync(statusFile) && !check())) {
          throw new Error(`tmux: ${what} never came`);
        }
        spawnSync('sleep', ['0.02']);
      }
    };
    const steps = [];  // the pane's whole text at each wait
    for (const step of dialogue.steps) {
      if (typeof step[1] === 'number') {
        eventually(step[0], () => countOf(text(), step[0]) >= step[1]);
        steps.push(lines(text()));
        continue;
      }
      for (const key of step) {
        const bytes = typeof key === 'object' ? key.paste.replaceAll('\n', '\r') : keyBytes[key] ?? key;
        tmux('send-keys', '-H', ...Buffer.from(bytes).toString('hex').match(/../g));
      }
    }
    eventually('the end', () => existsSync(statusFile) && readFileSync(statusFile, 'utf8').endsWith('\n'));
    return { text: lines(text()), status: Number(readFileSync(statusFile, 'utf8')), steps };
  } finally {
    spawnSync('tmux', ['-S', socket, 'kill-server']);
    rmSync(socket, { force: true });
    rmSync(statusFile, { force: true });
  }
}

const served = servedSite();

const words = {
  answer: 'Das Programm wartet auf Ihre Antwort',
  lastKey: 'Das Programm hat sich verabschiedet und wartet noch auf eine Taste',
  running: 'Das Programm läuft.',
  ended: 'Das Programm ist beendet (Status 0).',
  interrupted: 'Das Programm wurde abgebrochen (Status 130).',
};

eachBrowser('the page', (kind, mode, browser) => {
  const url = () => `${served().url}?mode=${mode}`;
  const chromium = kind.name === 'chromium';

  test('the page names its mode in the status\'s data-mode and beside it, not in the words read out', async () => {
    const page = await open(browser(), url());
    assert.equal(await page.$eval('#status', (element) => element.dataset.mode), mode);
    assert.equal(await page.$eval('#mode', (element) => element.textContent), mode);
    assert.ok(!(await statusText(page)).includes(mode), await statusText(page));
    assert.doesNotMatch(await statusText(page), ended);
    await page.close();
  });

  for (const dialogue of dialogues) {
    test(dialogue.name, async () => {
      const page = await open(browser(), url());
      const size = await page.evaluate(() => [window.terminal.cols, window.terminal.rows]);
      const expected = native(dialogue, size[0], size[1]);
      // At each wait the page shows what the Linux program showed there, or
      // fails at once: as soon as it shows as much, or more, and differs.
      const shownAtWaits = [...expected.steps];
      for (const step of dialogue.steps) {
        if (typeof step[1] === 'number') {
          const want = shownAtWaits.shift();
          await page.waitForFunction((wanted) => {
            const shown = window.terminalText().split('\n').map((line) => line.trimEnd()).join('\n').trimEnd();
            return shown === wanted || shown.length >= wanted.length ||
              ['ended', 'error'].includes(document.querySelector('#status').dataset.state);
          }, {}, want);
          assert.equal(lines(await terminalText(page)), want, `at the wait for ${JSON.stringify(step[0])}`);
        } else for (const key of step) {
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
      assert.deepEqual(await page.evaluate(() => [window.terminal.cols, window.terminal.rows]), size);
      assert.equal(lines(await terminalText(page)), expected.text);
      assert.equal(Number(ended.exec(await statusText(page))[1]), expected.status);
      assert.equal(expected.status, 0);
      assert.deepEqual(await page.evaluate(() => window.blocked), []);
      if (process.env.SCREENSHOT && chromium && mode === 'jspi' && dialogue === dialogues[0]) {
        await page.screenshot({ path: process.env.SCREENSHOT, fullPage: true });
      }
      await page.close();
    });
  }

  test('the status says in plain words what the program does, the terminal\'s own words are German', async () => {
    const page = await open(browser(), url());
    const state = () => page.$eval('#status', (element) => [element.dataset.state, element.textContent]);
    assert.deepEqual((await state())[0], 'reading');
    assert.ok((await state())[1].startsWith(words.answer), (await state())[1]);
    assert.equal(await page.$eval('.xterm-helper-textarea', (element) => element.getAttribute('aria-label')),
      'Eingabe für das Programm');
    assert.match(await page.evaluate(() => window.terminal.constructor.strings.tooMuchOutput), /^Zu viel Ausgabe/);
    await enter(page, '3');
    await waitForText(page, repeat);
    await waitUntilReading(page);
    assert.ok((await state())[1].startsWith(words.answer), (await state())[1]);
    await enter(page, 'n');
    await waitForText(page, goodbye);
    await waitUntilReading(page);
    assert.ok((await state())[1].startsWith(words.lastKey), (await state())[1]);
    await press(page, 'Enter');
    await waitUntilEnded(page, 0);
    assert.ok((await state())[1].startsWith(words.ended), (await state())[1]);
    await press(page, 'Enter');
    await waitUntilReading(page);
    await press(page, 'Control+C');
    await waitUntilEnded(page, 130);
    assert.ok((await state())[1].startsWith(words.interrupted), (await state())[1]);
    assert.ok((await terminalText(page)).includes('^C'));
    await page.close();
  });

  test('after long tables, which the terminal does not read out, the status reads out the question', async () => {
    const page = await open(browser(), url());
    // Tables of some 200 KB: several writes, each ending inside a row, so
    // that only the line the program asks with is read out.
    await enter(page, '5000');
    await waitForText(page, repeat);
    await waitUntilReading(page);
    const heard = () => page.$eval('#status', (element) => [element.textContent, element.querySelector('.heard')
      ?.getBoundingClientRect().height ?? null]);
    const [text, height] = await heard();
    assert.ok(text.startsWith(words.answer) && text.endsWith(`Es fragt: „${repeat}“`), text);
    assert.ok(height <= 1, `the question takes ${height} px`);
    // A short table the terminal reads out itself, and the question with it.
    await enter(page, 'j');
    await waitUntilReading(page);
    await enter(page, '2');
    await waitForText(page, repeat, 2);
    await waitUntilReading(page);
    assert.equal((await heard())[1], null);
    await page.close();
  });

  test('"Ausgabe speichern" hands over what the program wrote, as its file would hold it', async () => {
    const page = await open(browser(), url());
    // The file the page hands over, as the browser gets it.
    await page.evaluate(() => {
      const create = URL.createObjectURL;
      URL.createObjectURL = (blob) => {
        window.saved = blob;
        return create.call(URL, blob);
      };
      HTMLAnchorElement.prototype.click = function click() {
        window.savedAs = this.download;
      };
    });
    for (const answer of ['3', 'j', '40', 'n']) {
      await enter(page, answer);
      await waitUntilReading(page);
    }
    await waitForText(page, goodbye);
    await page.click('#save');
    await page.waitForFunction(() => window.savedAs !== undefined);
    const [name, saved] = await page.evaluate(async () => [window.savedAs, await window.saved.text()]);
    assert.equal(name, 'ausgabe.txt');
    const expected = execFileSync(program, { input: '3\nj\n40\nn\n\n', encoding: 'utf8' });
    assert.equal(saved, expected);
    // The program goes on as before.
    await press(page, 'Enter');
    await waitUntilEnded(page, 0);
    await page.close();
  });

  test('the printout holds every row the program wrote, once, dark on white', async (context) => {
    if (!chromium || mode !== 'jspi') {
      context.skip('Chromium prints the page to PDF, and the mode does not matter to it');
      return;
    }
    const page = await open(browser(), url());
    for (const answer of ['15', 'j', '40']) {
      await enter(page, answer);
      await waitUntilReading(page);
    }
    const folder = mkdtempSync(join(tmpdir(), 'wertetabelle-print-'));
    try {
      const pdf = join(folder, 'tabellen.pdf');
      await page.pdf({ path: pdf, format: 'A4' });
      const printed = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
      const expected = execFileSync(program, { input: '15\nj\n40\nn\n\n', encoding: 'utf8' });
      const rowsOf = (text) => text.split('\n').map((row) => row.trim().replace(/\s+/g, ' ')).filter((row) => /^Zahl n = /.test(row));
      assert.deepEqual(rowsOf(printed).sort(), rowsOf(expected).sort());
      // Ink: the darkest of the first sheet's pixels is near black, and most are paper.
      execFileSync('pdftoppm', ['-r', '40', '-gray', '-f', '1', '-l', '1', pdf, join(folder, 'sheet')]);
      const image = readFileSync(join(folder, readdirSync(folder).find((file) => file.startsWith('sheet'))));
      const pixels = image.subarray(image.length - (() => {
        const [width, height] = image.toString('latin1', 0, 40).split(/\s+/).slice(1, 3).map(Number);
        return width * height;
      })());
      const darkest = pixels.reduce((least, value) => Math.min(least, value), 255);
      const paper = pixels.filter((value) => value > 240).length / pixels.length;
      assert.ok(darkest < 64 && paper > 0.5, `darkest ${darkest}, paper ${paper}`);
    } finally {
      rmSync(folder, { recursive: true, force: true });
      await page.close();
    }
  });

  test('the Content-Security-Policy lets the dialogue run and keeps an injected script out', async () => {
    const page = await open(browser(), url());
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (element) => element.content);
    const sources = (directive) => new RegExp(`${directive} ([^;]*)`).exec(policy)[1].trim().split(/\s+/);
    assert.deepEqual(sources('default-src'), ["'self'"]);
    assert.deepEqual(sources('script-src'), ["'self'", "'wasm-unsafe-eval'"]);
    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.injected = true';
      document.head.append(script);
    });
    await page.waitForFunction(() => window.blocked.length > 0);
    assert.equal(await page.evaluate(() => window.injected ?? null), null);
    assert.match((await page.evaluate(() => window.blocked))[0], /^script-src/);
    await page.close();
  });

  test('a reload mid-dialogue starts afresh', async () => {
    const page = await open(browser(), url());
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

  test('Enter or "Neu starten" after the end starts the program again', async () => {
    const page = await open(browser(), url());
    await press(page, 'Control+D');
    await waitUntilEnded(page, 0);
    assert.equal(await page.$eval('#again', (element) => element.hidden), false);
    await press(page, 'Enter');
    await waitUntilReading(page);
    assert.doesNotMatch(await statusText(page), ended);
    assert.equal(lines(await terminalText(page)), `\n${ask}`);
    assert.equal(await page.$eval('#again', (element) => element.hidden), true);
    await press(page, 'Control+D');
    await waitUntilEnded(page, 0);
    await page.click('#again');
    await waitUntilReading(page);
    assert.equal(lines(await terminalText(page)), `\n${ask}`);
    await enter(page, '1');
    await waitForText(page, repeat, 1);
    await page.close();
  });

  test('count 100000 ends with the Linux program\'s last rows', async () => {
    const page = await open(browser(), url());
    await enter(page, '100000');
    await page.waitForFunction((text) => document.querySelector('#status').textContent.startsWith(text), {}, words.running);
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
    await page.close();
  });

  test(`Ctrl-C during the largest count ends the program with status 130${chromium ? ', in bounded memory' : ''}`, async () => {
    const page = await open(browser(), url());
    await enter(page, '2147483647');
    // Well into the zero rows: hundreds of thousands of rows written.
    await page.waitForFunction(() => {
      const buffer = window.terminal.buffer.active;
      const match = /Zahl n = (\d+)/.exec(buffer.getLine(buffer.length - 2)?.translateToString(true) ?? '');
      return match !== null && Number(match[1]) > 300000;
    }, { polling: 100 });
    // The page's memory, with the buffers that hold bytes (the output that
    // waits among them), which the JavaScript heap's size leaves out.
    const heap = chromium ? await page.createCDPSession().then(async (session) => {
      const usage = await session.send('Runtime.getHeapUsage');
      return usage.usedSize + (usage.backingStorageSize ?? 0);
    }) : 0;
    // The last row the terminal had when the key came, after the page took it.
    await page.evaluate(() => window.terminal.onData((data) => {
      if (data !== '\x03') return;
      const buffer = window.terminal.buffer.active;
      const rows = [];
      for (let y = buffer.baseY + buffer.cursorY; y >= 0 && rows.length < 5; y--) {
        rows.push(buffer.getLine(y)?.translateToString(true));
      }
      window.rowAtKey = rows.find((row) => /Zahl n = \d+ :/.test(row ?? ''));
    }));
    await press(page, 'Control+C');
    await waitUntilEnded(page, 130);
    // Some 20 MiB: the terminal's 10000 rows and the page; the output that
    // waits is at most 64 KiB of it.
    assert.ok(heap < 64 * 2 ** 20, `the page took ${heap} bytes`);
    // Nothing after it: the program's next write after the key ends it.
    const text = lines(await terminalText(page));
    assert.ok(text.endsWith('^C'), text.slice(-200));
    // The output that waited was dropped, as a console drops it: the rows
    // after the key are the few the terminal already had, not the 64 KiB
    // that wait for it (some 2900 zero rows).
    const lastRows = text.split('\n').filter((row) => /Zahl n = \d+ :/.test(row));
    const after = rowNumber(lastRows.at(-1)) - rowNumber(await page.evaluate(() => window.rowAtKey));
    assert.ok(after >= 0 && after * 'Zahl n = 1234567 : 0'.length < 16 << 10, `${after} rows after the key, from ${await page.evaluate(() => window.rowAtKey)}`);
    await page.close();
  });

  test('a program that traps: the status says that it failed and why, and it starts again', async () => {
    const server = await serve(site);
    server.host.bodies[built(moduleFile(mode))] = trapping;
    const page = await open(browser(), `${server.url}?mode=${mode}`, { running: false });
    try {
      await page.waitForFunction(() => ['ended', 'error'].includes(document.querySelector('#status').dataset.state));
      const [state, text] = await page.$eval('#status', (element) => [element.dataset.state, element.textContent]);
      assert.equal(state, 'error', text);
      assert.match(text, /mit einem Fehler stehen geblieben: RuntimeError/);
      assert.doesNotMatch(text, /Status/);
      assert.equal(await page.$eval('#again', (element) => element.hidden), false);
    } finally {
      await page.close();
      server.close();
    }
  });
}, { webkit: true });

// A module whose start runs into an unreachable: a WebAssembly trap, an
// exception without an exit status. It has the memory the asyncify run grows.
const trapping = Buffer.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00, // a type: no parameters, no results
  0x03, 0x02, 0x01, 0x00, // one function of it
  0x05, 0x03, 0x01, 0x00, 0x01, // a memory of one page
  0x07, 0x13, 0x02, 0x06, ...Buffer.from('_start'), 0x00, 0x00, 0x06, ...Buffer.from('memory'), 0x02, 0x00,
  0x0a, 0x05, 0x01, 0x03, 0x00, 0x00, 0x0b, // its body: unreachable
]);

// A school's laptop or a low-end phone: Chromium's CPU slowed 4 times.
// How fast the page answers there, bench/page.mjs measures; what holds
// whatever the machine's load stands here.

eachBrowser('on a slow device', (kind, mode, browser) => {
  const url = () => `${served().url}?mode=${mode}`;

  test('at 4x, a key typed during a large count is echoed while it runs, and "Abbrechen" ends it before its end', async () => {
    const page = await open(browser(), url());
    await slowed(page, 4);
    // The last row of the tables each time the terminal has shown an x,
    // and when the page took the key.
    await page.evaluate(() => {
      window.echoedAt = [];
      const lastRow = () => {
        const buffer = window.terminal.buffer.active;
        return buffer.getLine(buffer.baseY + buffer.cursorY - 1)?.translateToString(true);
      };
      window.terminal.onData((data) => {
        if (data === 'x') window.keyAt = lastRow();
      });
      const write = window.terminal.write.bind(window.terminal);
      window.terminal.write = (data, callback) => write(data, () => {
        if (data === 'x') {
          const buffer = window.terminal.buffer.active;
          window.echoedAt.push([document.querySelector('#status').dataset.state,
            buffer.getLine(buffer.baseY + buffer.cursorY - 1)?.translateToString(true)]);
        }
        callback?.();
      });
    });
    await enter(page, '2000000');
    await waitForRowPast(page, 2000);
    await page.keyboard.press('x');
    await page.waitForFunction(() => window.echoedAt.length > 0, { polling: 50 });
    const [state, row] = (await page.evaluate(() => window.echoedAt))[0];
    assert.equal(state, 'running');
    assert.match(row, /Zahl n = \d+ :/);
    // Behind no more than the output that may wait: 64 KiB, the program's
    // last write of as much again, and the few KiB the terminal has (some
    // 7000 of these rows); a quarter of a MiB at most.
    const behind = rowNumber(row) - rowNumber(await page.evaluate(() => window.keyAt));
    assert.ok(behind >= 0 && behind * '\tZahl n = 1234 : 0\n'.length < 256 << 10, `the echo came ${behind} rows later`);
    await page.click('#stop');
    await waitUntilEnded(page, 130);
    const text = lines(await terminalText(page));
    assert.ok(text.endsWith('^C') && !text.includes('Zahl n = 2000000 :'), text.slice(-200));
    await page.close();
  });
}, { only: 'chromium' });

eachBrowser('without JavaScript Promise Integration', (kind, mode, browser) => {
  test('a browser without it gets asyncify, and ?mode=jspi says it cannot', async () => {
    const page = await open(browser(), served().url, { withoutJspi: true });
    assert.equal(await page.$eval('#status', (element) => element.dataset.mode), 'asyncify');
    await enter(page, '1');
    await waitForText(page, repeat, 1);
    await page.close();
    const forced = await open(browser(), `${served().url}?mode=jspi`, { withoutJspi: true, running: false });
    await forced.waitForFunction(() => document.querySelector('#status').dataset.state === 'error');
    assert.match(await statusText(forced), /keine JavaScript Promise Integration/);
    await forced.close();
  });
}, { modes: ['jspi'] });
