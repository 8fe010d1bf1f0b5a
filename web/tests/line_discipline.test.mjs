// The line discipline on its own: what each key does to the line, the echo
// and what the program's reads get.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createLineDiscipline } from '../line_discipline.mjs';

const decoder = new TextDecoder();

function console_() {
  let echoed = '';
  let interrupts = 0;
  const discipline = createLineDiscipline({
    echo: (text) => {
      echoed += text;
    },
    interrupt: () => {
      interrupts += 1;
    },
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
    ['12\x7f\x7f\x7f4\r', ['4\n'], '12\b \b\b \b4\r\n'],
    ['\bx\r', ['x\n'], 'x\r\n'],
    ['77\x15' + '2\r', ['2\n'], '77\b \b\b \b2\r\n'],
    ['\x04', ['<EOF>'], ''],
    ['ab\x04', ['ab'], 'ab'],
    ['ab\x04\x04', ['ab', '<EOF>'], 'ab'],
    ['2\rj\r1\rn\r\r', ['2\n', 'j\n', '1\n', 'n\n', '\n'], '2\r\nj\r\n1\r\nn\r\n\r\n'],
    ['ä\x7f\r', ['\n'], 'ä\b \b\r\n'],
    ['x\n', ['x\n'], 'x\r\n'],
    // A control character shows as ^X and takes two columns to erase.
    ['\x1b\x7f1\r', ['1\n'], '^[\b \b\b \b1\r\n'],
    ['\t\r', ['\t\n'], '\t\r\n'],
    ['half', [], 'half'],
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
