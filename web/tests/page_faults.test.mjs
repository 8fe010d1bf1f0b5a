// The fault table of tools/page_faults.py follows the page: each fault's
// text stands once in its file of the built site (by the file's name
// before the build names it by content), so that none is left
// behind when the code it breaks changes.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { built, checkBuilt, site, top } from './browsers.mjs';

// \n a line feed and \\ a backslash, as tools/page_faults.py reads them.
const unescape = (text) => text.replace(/\\([n\\])/g, (_, what) => (what === 'n' ? '\n' : '\\'));

test('every fault of tools/page_faults.tsv stands once in its file of the built site', () => {
  checkBuilt();
  const rows = readFileSync(join(top, 'tools/page_faults.tsv'), 'utf8').split('\n')
    .filter((line) => line && !line.startsWith('#')).map((line) => line.split('\t'));
  assert.ok(rows.length > 40, `${rows.length} faults`);
  const astray = rows.filter(([file, before]) => readFileSync(join(site, built(file)), 'utf8').split(unescape(before)).length !== 2)
    .map(([file, before, , , what]) => `${file}: ${what}: "${before}"`);
  assert.deepEqual(astray, []);
});
