// The line discipline on its own: what each key does to the line, the echo
// and what the program's reads get; then in the page's terminal, in real
// browsers: what the screen shows of the line is what the program reads,
// and nothing typed or pasted steers the terminal or makes it answer.
import assert from 'node:assert/strict';
import { createLineDiscipline, cursorAfter, usualWidth } from '../line_discipline.mjs';
import {
  ask, eachBrowser, open, press, repeat, servedSite, waitForText, waitUntilReading, test,
} from './browsers.mjs';

const decoder = new TextDecoder();

function console_(columns = 80) {
  let echoed = '';
  let interrupts = 0;
  const discipline = createLineDiscipline({
    echo: (text) => {
      echoed += text;
    },
    interrupt: () => {
      interrupts += 1;
    },
    columns: () => columns,
  });
  return { discipline, echoed: () => echoed, interrupts: () => interrupts };
}

// Reads as the program does, until nothing is ready; an end of input shows as <EOF>.
function readAll(discipline, size = 4096) {
  const reads = [];
  for (;;) {
    const got = discipline.read(size);
    if (got instanceof Promise) return reads;
    reads.push(got.length === 0 ? '<EOF>' : decoder.decode(got));
  }
}

test('keys edit the line, which a read gets once it is handed over', () => {
  const cases = [
    // typed, what the reads get, the echo
    ['3\r', ['3\n'], '3\r\n'],
    ['5 j\r', ['5 j\n'], '5 j\r\n'],
    ['12\x7f\x7f\x7f4\r', ['4\n'], '12\b\x1b[K\b\x1b[K4\r\n'],
    ['\bx\r', ['x\n'], 'x\r\n'],
    ['77\x15' + '2\r', ['2\n'], '77\b\b\x1b[K2\r\n'],
    ['\x04', ['<EOF>'], ''],
    ['ab\x04', ['ab'], 'ab'],
    ['ab\x04\x04', ['ab', '<EOF>'], 'ab'],
    ['2\rj\r1\rn\r\r', ['2\n', 'j\n', '1\n', 'n\n', '\n'], '2\r\nj\r\n1\r\nn\r\n\r\n'],
    ['ä\x7f\r', ['\n'], 'ä\b\x1b[K\r\n'],
    ['x\n', ['x\n'], 'x\r\n'],
    // A control character shows as ^X and takes two columns to erase.
    ['\x1b\x7f1\r', ['1\n'], '^[\b\b\x1b[K1\r\n'],
    ['\t\r', ['\t\n'], '\t\r\n'],
    ['half', [], 'half'],
    // The C1 controls, which a terminal would run, show as ESC and their
    // letter, and go to the program as they are.
    ['\u009b8m\r', ['\u009b8m\n'], '^[[8m\r\n'],
    ['\u009d\u0090\u0098\u009c\u0080\u009f\r', ['\u009d\u0090\u0098\u009c\u0080\u009f\n'], '^[]^[P^[X^[\\^[@^[_\r\n'],
    ['\u009b6n\x7f\x7f\x7f', [], '^[[6n\b\x1b[K\b\x1b[K\b\b\b\x1b[K'],
    ['\u00a0\u00ff\r', ['\u00a0\u00ff\n'], '\u00a0\u00ff\r\n'],
    // Half of a surrogate pair reaches the program as U+FFFD, and is shown so.
    ['\ud83d7\r', ['\ufffd7\n'], '\ufffd7\r\n'],
    // A letter with its accent, an emoji with its modifier: one Backspace
    // each; a wide character takes its two columns with it.
    ['1e\u0301\x7f2\r', ['12\n'], '1e\u0301\b\x1b[K2\r\n'],
    ['1\u4f60\x7f2\r', ['12\n'], '1\u4f60\b\b\x1b[K2\r\n'],
    ['1\u{1f44d}\u{1f3fd}\x7f2\r', ['12\n'], '1\u{1f44d}\u{1f3fd}\b\b\x1b[K2\r\n'],
    // A tab goes back to where it began.
    ['7\t\x7f3\r', ['73\n'], '7\t\b\b\b\b\b\b\b\x1b[K3\r\n'],
  ];
  for (const [typed, reads, echo] of cases) {
    const { discipline, echoed } = console_();
    discipline.type(typed);
    assert.deepEqual(readAll(discipline), reads, JSON.stringify(typed));
    assert.equal(echoed(), echo, JSON.stringify(typed));
  }
});

test('a read takes at most what it asks for, and the rest of the line stays for the next', () => {
  const { discipline } = console_();
  discipline.type('12345\r6\r');
  assert.deepEqual(readAll(discipline, 2), ['12', '34', '5\n', '6\n']);
});

test('a waiting read gets the line once Enter comes, and cancel ends it as an end of input', async () => {
  const { discipline } = console_();
  const pending = (promise) => Promise.race([promise.then(() => false), new Promise((resolve) => setTimeout(resolve, 0, true))]);
  const waiting = discipline.read(10);
  assert.ok(waiting instanceof Promise);
  assert.ok(await pending(waiting));
  discipline.type('4');
  assert.ok(await pending(waiting));
  discipline.type('2\r');
  assert.equal(decoder.decode(await waiting), '42\n');
  const cancelled = discipline.read(10);
  discipline.cancel();
  assert.equal((await cancelled).length, 0);
});

test('Ctrl-C shows ^C, drops what was typed and interrupts', () => {
  const { discipline, echoed, interrupts } = console_();
  discipline.type('1\r2');
  discipline.type('\x03');
  assert.equal(echoed(), '1\r\n2^C');
  assert.equal(interrupts(), 1);
  assert.deepEqual(readAll(discipline), []);
});

test('the cursor as a terminal places it: tabs, wide characters, marks and the wrap at a row\'s end', () => {
  const cases = [
    // text, columns, [rows down, column]
    ['', 80, [0, 0]],
    ['abc\t', 80, [0, 8]],
    ['\t\t', 80, [0, 16]],
    ['x'.repeat(75) + '\t', 80, [0, 79]],
    ['x'.repeat(80), 80, [0, 80]],
    ['x'.repeat(80) + '\t', 80, [0, 80]],
    ['x'.repeat(81), 80, [1, 1]],
    ['x'.repeat(9) + '\u4f60', 10, [1, 2]],
    ['e\u0301\u0301', 10, [0, 1]],
    ['\u{1f468}\u200d\u{1f469}\u200d\u{1f467}', 10, [0, 2]],
    ['ab\rc', 10, [0, 1]],
  ];
  for (const [text, columns, place] of cases) {
    assert.deepEqual(cursorAfter(text, columns, usualWidth), place, JSON.stringify(text));
  }
});

test('an erase follows the line the program left the cursor on, across the wrap of a row', () => {
  const cases = [
    // the program's last output, columns, typed, what the reads get, the echo
    // The question's tab puts the line at column 72: the typed tab ends at
    // the last column, and goes back to 73.
    ['Anzahl?\t', 80, 'x'.repeat(64) + '7\t\x7f3\r', ['x'.repeat(64) + '73\n'],
      'x'.repeat(64) + '7\t\b\b\b\b\b\b\x1b[K3\r\n'],
    // Past the row's end and back: from the next row's start, then from the
    // wrap held back at the end of the row.
    ['123456789', 10, 'ab\x7f\x7f3\r', ['3\n'], 'ab\x1b[1A\r\x1b[9Ca\x1b[J\r\x1b[9C\x1b[J3\r\n'],
    ['12345678', 10, '\u4f60x\x7f', ['\u4f60x'.slice(0, 0)].slice(1), '\u4f60x\x1b[1A\r\x1b[8C\u4f60\x1b[J'],
    ['12345678', 10, '\u4f60\x7f', [], '\u4f60\r\x1b[8C\x1b[J'],
    // Ctrl-U takes every row of the line back to where it began.
    ['1234', 10, 'x'.repeat(20) + '\x15' + '5\r', ['5\n'], 'x'.repeat(20) + '\x1b[2A\r\x1b[4C\x1b[J5\r\n'],
    // Only the last line counts, and a new one starts at its first column.
    ['ab\ncd', 10, '\t\x7f\r', ['\n'], '\t\b\b\b\b\b\b\x1b[K\r\n'],
  ];
  for (const [written, columns, typed, reads, echo] of cases) {
    const { discipline, echoed } = console_(columns);
    discipline.wrote(new TextEncoder().encode(written));
    discipline.type(typed);
    assert.deepEqual(readAll(discipline), reads, JSON.stringify(typed));
    assert.equal(echoed(), echo, JSON.stringify(typed));
  }
});

test('characters typed ahead of output that began a new line are erased from the line, not from the output', () => {
  const { discipline, echoed } = console_();
  discipline.type('4');
  discipline.wrote(new TextEncoder().encode('\tZahl n = 0 : 1\n'));
  discipline.type('\x7f2\r');
  assert.deepEqual(readAll(discipline), ['2\n']);
  assert.equal(echoed(), '42\r\n');
});

const served = servedSite();

// The screen's line at the cursor, from the start of its first row: all of
// it, and what stands before the cursor.
const screenLine = (page) => page.evaluate(() => {
  const buffer = window.terminal.buffer.active;
  const cursor = buffer.baseY + buffer.cursorY;
  let first = cursor;
  while (first > 0 && buffer.getLine(first).isWrapped) first -= 1;
  let before = '';
  let all = '';
  for (let y = first; y <= cursor; y++) {
    const row = buffer.getLine(y);
    before += row.translateToString(false, 0, y === cursor ? buffer.cursorX : undefined);
    all += row.translateToString(y === cursor);
  }
  return { before, all: all + (buffer.getLine(cursor + 1)?.translateToString(true) ?? '') };
});

eachBrowser('the line as the terminal shows it', (kind, mode, browser) => {
  const url = () => `${served().url}?mode=${mode}`;

  // Keys (a name, or { paste }), given the terminal's columns and the
  // cursor's column at the question; the line the screen must show, and
  // the count the program must then read from it.
  const cases = [
    ['a tab erased', () => ['1', { paste: '\t' }, 'Backspace', '2'], () => '12', 12],
    ['a wide character erased', () => ['1', { paste: '\u4f60' }, 'Backspace', '2'], () => '12', 12],
    ['an emoji erased', () => ['1', { paste: '\u{1f600}' }, 'Backspace', '2'], () => '12', 12],
    ['a letter with its accent erased', () => ['1', { paste: 'e\u0301' }, 'Backspace', '2'], () => '12', 12],
    ['a C1 control erased', () => ['1', { paste: '\u009b' }, 'Backspace', '2'], () => '12', 12],
    ['back across the end of a row', (columns, at) => [{ paste: '0'.repeat(columns - at + 1) }, '1', 'Backspace',
      'Backspace', 'Backspace', '2'], (columns, at) => '0'.repeat(columns - at - 1) + '2', 2],
    ['Ctrl-U over two rows', (columns) => [{ paste: '7'.repeat(columns + 5) }, 'Control+U', '3'], () => '3', 3],
  ];
  for (const [name, keys, shown, count] of cases) {
    test(`${name}: the screen shows what the program reads`, async () => {
      const page = await open(browser(), url());
      const [columns, at] = await page.evaluate(() => [window.terminal.cols, window.terminal.buffer.active.cursorX]);
      for (const key of keys(columns, at)) await press(page, key);
      await page.waitForFunction((last) => {
        const buffer = window.terminal.buffer.active;
        return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true).trimEnd().endsWith(last);
      }, {}, String(count).at(-1));
      const line = await screenLine(page);
      // Nothing of an erased character is left, neither after the cursor
      // nor between the question and what the program will read.
      assert.equal(line.all.trimEnd(), line.before, JSON.stringify(line));
      assert.equal(line.before.replace(ask, '').trim(), shown(columns, at), JSON.stringify(line));
      await press(page, 'Enter');
      await waitForText(page, repeat);
      const text = await page.evaluate(() => window.unwrappedText());
      assert.ok(text.includes(`Zahl n = ${count} :`) && !text.includes(`Zahl n = ${count + 1} :`), text);
      await page.close();
    });
  }

  test('C1 controls and queries pasted show as text, and the terminal answers none of them', async () => {
    const page = await open(browser(), url());
    await page.evaluate(() => {
      window.fromTerminal = [];
      window.terminal.onData((data) => window.fromTerminal.push(data));
    });
    const steering = ['\u009d0;Titel\u0007', '\u0090', '\u0098', '\u009b8m', '\u009b?1049h', '\u009b2J', '\u009b6n',
      '\u009bc', '\u0090$q"p\u009c', '\x1b[6n', '\x1b[c', '\x1bP$q"p\x1b\\', '\x1b]0;Titel\x07'];
    const shownAs = (text) => [...text].map((character) => {
      const code = character.codePointAt(0);
      if (code < 0x20) return '^' + String.fromCharCode(code + 64);
      if (code >= 0x80 && code < 0xa0) return '^[' + String.fromCharCode(code - 64);
      return character;
    }).join('');
    for (const text of steering) {
      await press(page, { paste: text });
      await page.waitForFunction((shown) => window.unwrappedText().trimEnd().endsWith(shown), {}, shownAs(text));
      await press(page, 'Control+U');
    }
    await press(page, '3');
    await press(page, 'Enter');
    await waitForText(page, repeat);
    // Whatever the terminal would answer comes in the same task as the
    // text that asks: once the table is out, it would have come.
    const seen = await page.evaluate(() => {
      const buffer = window.terminal.buffer.active;
      const rows = [];
      for (let y = 0; y < buffer.length; y++) rows.push(buffer.getLine(y));
      const table = rows.find((row) => row.translateToString(true).includes('Zahl n = 3 : 8'));
      return {
        screen: buffer.type,
        first: rows[1]?.translateToString(true),
        invisible: table ? [...Array(20).keys()].some((x) => table.getCell(x)?.isInvisible()) : null,
        fromTerminal: window.fromTerminal,
      };
    });
    assert.equal(seen.screen, 'normal');
    assert.equal(seen.first.replace(/\s+/g, ' '), `${ask} 3`);
    assert.equal(seen.invisible, false);
    assert.deepEqual(seen.fromTerminal, [...steering.flatMap((text) => [text, '\x15']), '3', '\r']);
    await page.close();
  });
}, { webkit: true });
