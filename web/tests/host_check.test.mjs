// A host set up wrong, in real browsers: each fault gets a message in the
// page, in German, that says what is wrong and what to do; a module sent as
// plain bytes is no fault.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { built, eachBrowser, enter, open, repeat, site, statusText, waitForText, test } from './browsers.mjs';
import { serve } from './serve.mjs';

// Each fault: the host's changes (see serve.mjs; the files by their names
// before the build names them by content), the mode, and what the message
// must say, with the site's name of each file it names.
const named = (file) => built(file).replace(/[.]/g, '\\.');
const faults = [
  { name: 'modules sent as application/octet-stream', types: { '.mjs': 'application/octet-stream' },
    says: () => [new RegExp(`${named('main.mjs')} als „application/octet-stream“`), /text\/javascript/] },
  { name: 'modules sent as text/plain', types: { '.mjs': 'text/plain' },
    says: () => [new RegExp(`${named('main.mjs')} als „text/plain“`), /text\/javascript/] },
  { name: 'no xterm/ folder', missing: ['xterm/xterm.mjs', 'xterm/addon-fit.mjs', 'xterm/xterm.css'],
    says: () => [new RegExp(`${named('xterm/xterm.mjs')} fehlt auf dem Server \\(404\\)`), /unvollständig oder wird gerade erneuert/,
      /in einer Weile neu/, /ganzen Ordner/] },
  { name: 'the fit addon missing', missing: ['xterm/addon-fit.mjs'], says: () => [new RegExp(`${named('xterm/addon-fit.mjs')} fehlt`)] },
  { name: 'a module of the page missing', missing: ['wasi.mjs'], says: () => [new RegExp(`${named('wasi.mjs')} fehlt`)] },
  { name: 'the program missing', missing: ['wertetabelle.wasm'],
    says: () => [new RegExp(`${named('wertetabelle.wasm')} fehlt auf dem Server \\(404\\)`), /unvollständig oder wird gerade erneuert/] },
  { name: 'the asyncify program missing', mode: 'asyncify', missing: ['wertetabelle-asyncify.wasm'],
    says: () => [new RegExp(`${named('wertetabelle-asyncify.wasm')} fehlt`)] },
  { name: 'the program replaced by a page', bodies: { 'wertetabelle.wasm': '<!doctype html>' },
    says: () => [new RegExp(`${named('wertetabelle.wasm')} ist kein WebAssembly-Modul`)] },
];

eachBrowser('a host set up wrong', (kind, mode, browser) => {
  for (const fault of faults) {
    test(fault.name, async () => {
      const server = await serve(site, { prefix: '/mathe/wertetabelle/' });
      Object.assign(server.host.types, fault.types);
      for (const file of fault.missing ?? []) server.host.missing.add(built(file));
      for (const [file, body] of Object.entries(fault.bodies ?? {})) server.host.bodies[built(file)] = body;
      const page = await open(browser(), `${server.url}?mode=${fault.mode ?? 'jspi'}`, { running: false });
      try {
        await page.waitForFunction(() => document.querySelector('#status').dataset.state === 'error');
        const text = await statusText(page);
        for (const part of fault.says()) assert.match(text, part);
      } finally {
        await page.close();
        server.close();
      }
    });
  }

  test('the page opened from disk says to start a web server', async () => {
    const page = await open(browser(), pathToFileURL(join(site, 'index.html')).href, { running: false });
    await page.waitForFunction(() => document.querySelector('#status').dataset.state === 'error');
    assert.match(await statusText(page), /als Datei geöffnet.*python3 -m http\.server/);
    await page.close();
  });

  test('the program sent as application/octet-stream runs', async () => {
    const server = await serve(site);
    server.host.types['.wasm'] = 'application/octet-stream';
    const page = await open(browser(), server.url);
    await enter(page, '1');
    await waitForText(page, repeat);
    await page.close();
    server.close();
  });
}, { modes: ['jspi'] });
