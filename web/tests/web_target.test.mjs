// The web target in a fresh copy of the project, as a newcomer meets it:
// configured before `npm ci --prefix web`, it says what to run; once that
// has run, the next build writes the page, with no second configure.

import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { built, top } from './browsers.mjs';

const copy = mkdtempSync(join(tmpdir(), 'wertetabelle-web-target-'));
after(() => rmSync(copy, { recursive: true, force: true }));

test('the web target after npm ci needs no second configure', () => {
  const files = execFileSync('git', ['ls-files', '--cached', '--others', '--exclude-standard'], { cwd: top, encoding: 'utf8' })
    .split('\n').filter((file) => file && !file.startsWith('web/node_modules/') && existsSync(join(top, file)));
  for (const file of files) {
    mkdirSync(dirname(join(copy, file)), { recursive: true });
    cpSync(join(top, file), join(copy, file));
  }
  const build = join(copy, 'build-wasm');
  execFileSync('cmake', ['-S', copy, '-B', build, `-DCMAKE_TOOLCHAIN_FILE=${join(copy, 'cmake/wasm32-wasi.cmake')}`],
    { stdio: 'ignore' });
  const web = () => spawnSync('cmake', ['--build', build, '--target', 'web'], { encoding: 'utf8' });
  const before = web();
  assert.notEqual(before.status, 0);
  assert.match(before.stdout + before.stderr, /run npm ci --prefix web/);
  // What npm ci brings, from the project's own.
  symlinkSync(join(top, 'web/node_modules'), join(copy, 'web/node_modules'));
  const after = web();
  assert.equal(after.status, 0, after.stdout + after.stderr);
  for (const file of ['index.html', 'service-worker.js', 'xterm/xterm.mjs', 'xterm/addon-fit.mjs', 'wertetabelle.wasm']) {
    assert.ok(existsSync(join(build, 'web', built(file, join(build, 'web')))), `no ${file} in the site`);
  }
});
