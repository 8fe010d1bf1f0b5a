// What the page keeps of a run's output to save and print: every byte as
// written, and past its limit the start, said to be cut.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createTranscript } from '../transcript.mjs';

const bytes = (text) => new TextEncoder().encode(text);

test('the transcript holds the bytes as written, and past its limit their start', async () => {
  const cases = [
    // limit, writes, what it holds, cut
    [100, ['\nGeben Sie\t', '3\n', '\tZahl n = 0 : 1\n'], '\nGeben Sie\t3\n\tZahl n = 0 : 1\n', false],
    [6, ['abcd', 'efgh'], 'abcdef', true],
    [4, ['abcd'], 'abcd', false],
    [4, ['abcd', 'e'], 'abcd', true],
    // A character cut in two is no character: what is kept is still bytes.
    [3, ['aä'], 'aä', false],
    [2, ['aä'], 'a\ufffd', true],
  ];
  for (const [limit, writes, holds, cut] of cases) {
    const transcript = createTranscript(limit);
    for (const write of writes) transcript.add(bytes(write));
    assert.equal(transcript.text(), holds, JSON.stringify(writes));
    assert.equal(await transcript.blob().text(), holds, JSON.stringify(writes));
    assert.equal(transcript.cut, cut, JSON.stringify(writes));
  }
});
