// The output on its way to the terminal, with a terminal that shows each
// write only when told: the order kept, the little the terminal is given
// ahead, and what Ctrl-C drops.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createTerminalOutput } from '../terminal_output.mjs';

function slowTerminal() {
  const given = [];  // { data, shown }
  const shownText = [];
  return {
    write(data, shown) {
      given.push({ data, shown });
    },
    // Shows the oldest write it was given.
    showOne() {
      const { data, shown } = given.shift();
      shownText.push(typeof data === 'string' ? data : new TextDecoder().decode(data));
      shown();
    },
    showAll() {
      while (given.length > 0) this.showOne();
    },
    given: () => given.map(({ data }) => (typeof data === 'string' ? data : new TextDecoder().decode(data))),
    shown: () => shownText.join(''),
  };
}

const bytes = (text) => new TextEncoder().encode(text);

test('output and echo reach the terminal in their order, no more than the bound ahead of what it shows', () => {
  const terminal = slowTerminal();
  const output = createTerminalOutput(terminal, { aheadOfTerminal: 4 });
  const done = [];
  output.write(bytes('ab'), () => done.push('ab'));
  output.write('x');
  output.write(bytes('cd'), () => done.push('cd'));
  output.whenShown(() => done.push('all'));
  output.write(bytes('ef'));
  // 2 + 1 bytes are under the bound of 4, 2 more would pass it.
  assert.deepEqual(terminal.given(), ['ab', 'x', 'cd']);
  terminal.showOne();
  assert.deepEqual(done, ['ab']);
  assert.deepEqual(terminal.given(), ['x', 'cd', '', 'ef']);
  terminal.showAll();
  assert.equal(terminal.shown(), 'abxcdef');
  assert.deepEqual(done, ['ab', 'cd', 'all']);
});

test('Ctrl-C drops the output that waits, tells its writers, and what comes after shows behind what the terminal had', () => {
  const terminal = slowTerminal();
  const output = createTerminalOutput(terminal, { aheadOfTerminal: 4 });
  const done = [];
  for (const text of ['0123', '4567', '89ab']) output.write(bytes(text), () => done.push(text));
  output.whenShown(() => done.push('marker'));
  output.dropWaiting();
  assert.deepEqual(done, ['4567', '89ab']);
  output.write('^C');
  output.whenShown(() => done.push('end'));
  terminal.showAll();
  assert.equal(terminal.shown(), '0123^C');
  assert.deepEqual(done, ['4567', '89ab', '0123', 'marker', 'end']);
});
