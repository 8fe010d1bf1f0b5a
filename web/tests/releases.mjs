// Releases of the page whose every file differs, for the tests of a new
// release on a host: the built site taken back to its files' own names,
// each file marked with a release's name, and named by content again by the
// build's own script. A visit's files then tell which release each came
// from (releaseSeen), so that a page that mixes two releases shows.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { site, top } from './browsers.mjs';

const text = /\.(mjs|js|css|html|webmanifest)$/;
const listed = (worker, name) => [...new RegExp(`const ${name} = \\[([^\\]]*)\\]`).exec(worker)[1].matchAll(/'([^']+)'/g)]
  .map(([, file]) => file);
const plainName = (file) => file.replace(/\.[0-9a-f]{12}(\.\w+)$/, '$1');

// A key a visit's release is looked up by: the page, each script and style
// by its own name, and the program's module.
const slug = (file) => file.replace(/\W/g, '-');

function mark(file, body, release) {
  if (file === 'index.html') return body.replace('<html lang="de">', `<html lang="de" data-release="${release}">`);
  if (/\.m?js$/.test(file)) return `${body}\n;(globalThis.releases ??= {})['${file}'] = '${release}';\n`;
  if (file.endsWith('.css')) return `${body}\n:root { --release-${slug(file)}: ${release}; }\n`;
  return body;
}

// A WebAssembly module with a custom section "release" that names it.
function markModule(bytes, release) {
  const name = Buffer.from('release');
  const payload = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(release)]);
  return Buffer.concat([bytes, Buffer.from([0, payload.length]), payload]);
}

// The files that the page's own release is seen by.
export function filesOf(root = site) {
  const worker = readFileSync(join(root, 'service-worker.js'), 'utf8');
  return { named: listed(worker, 'named'), plain: listed(worker, 'plain') };
}

// The site as a release of its own named `release`, in a folder that
// `cleanUp` is given a function to remove. Returns the folder.
export function makeRelease(release, cleanUp, from = site) {
  const work = mkdtempSync(join(tmpdir(), `wertetabelle-release-${release}-`));
  cleanUp(() => rmSync(work, { recursive: true, force: true }));
  const worker = readFileSync(join(from, 'service-worker.js'), 'utf8');
  const { named, plain } = filesOf(from);
  const files = join(work, 'files');
  for (const file of [...named, ...plain]) {
    let body = readFileSync(join(from, file));
    if (text.test(file)) {
      let content = body.toString('utf8');
      for (const other of named) content = content.replaceAll(other, plainName(other));
      body = Buffer.from(mark(plainName(file), content, release));
    } else if (file.endsWith('.wasm')) {
      body = markModule(body, release);
    }
    mkdirSync(dirname(join(files, plainName(file))), { recursive: true });
    writeFileSync(join(files, plainName(file)), body);
  }
  // The site's own worker, with its lists to be written anew.
  const template = join(work, 'service-worker.js.in');
  writeFileSync(template, worker
    .replace(/const release = '[^']*'/, "const release = '@release@'")
    .replace(/const named = \[[^\]]*\]/, 'const named = [@named_files@]')
    .replace(/const plain = \[[^\]]*\]/, 'const plain = [@plain_files@]')
    .replace(/const version = '[^']*'/, "const version = '@WERTETABELLE_VERSION@'"));
  const version = /const version = '([^']*)'/.exec(worker)[1];
  const out = join(work, 'site');
  execFileSync('cmake', [`-DFILES=${files}`, `-DSITE=${out}`, `-DNAMED=${named.map(plainName).join(';')}`,
    `-DALL=${plain.join(';')}`, `-DWORKER=${template}`, `-DWERTETABELLE_VERSION=${version}`,
    '-P', join(top, 'web/name_by_content.cmake')]);
  return out;
}

// Put before the page's own scripts: notes the release of each WebAssembly
// module the page compiles.
export function noteModules() {
  window.moduleReleases = [];
  const compile = WebAssembly.compile;
  WebAssembly.compile = async (bytes) => {
    const module = await compile.call(WebAssembly, bytes);
    const [section] = WebAssembly.Module.customSections(module, 'release');
    window.moduleReleases.push(section ? new TextDecoder().decode(section) : '?');
    return module;
  };
}

// The releases of what a visit runs: its page, each of its scripts and
// styles, and its program's module; `whole` the one release of them all, or
// null for a mix. Where noteModules could not run before the page's scripts
// (WebKit's stand-in), the module's release is that of the site in
// `releases` ({ A: folder, ... }) that has a module of the name it fetched.
export async function releaseSeen(page, root = site, releases = {}) {
  const { named } = filesOf(root);
  const moduleNames = Object.entries(releases).flatMap(([release, folder]) =>
    filesOf(folder).named.filter((file) => file.endsWith('.wasm')).map((file) => [file, release]));
  const seen = await page.evaluate((files, byName) => {
    const style = getComputedStyle(document.documentElement);
    const of = {};
    of['index.html'] = document.documentElement.dataset.release ?? '?';
    for (const file of files) {
      if (/\.m?js$/.test(file)) of[file] = globalThis.releases?.[file] ?? '?';
      if (file.endsWith('.css')) of[file] = style.getPropertyValue(`--release-${file.replace(/\W/g, '-')}`).trim() || '?';
    }
    const fetched = performance.getEntriesByType('resource').map(({ name }) => name).filter((name) => name.endsWith('.wasm'));
    const byItsName = Object.fromEntries(byName)[fetched.at(-1)?.split('/').at(-1)];
    of.module = window.moduleReleases?.at(-1) ?? byItsName ?? '?';
    return of;
  }, named.map(plainName).filter((file) => !file.endsWith('.wasm')), moduleNames);
  const found = new Set(Object.values(seen));
  return { seen, whole: found.size === 1 ? [...found][0] : null };
}
