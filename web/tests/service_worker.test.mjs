// The page kept for the times without network, and kept as an app, under a
// teacher's sub-path, in real browsers, on a host that serves it as an
// ordinary static host does: once opened it runs with the host gone, a new
// release on the host reaches the visitor whole and replaces the kept copy,
// two copies on one host keep their own, a page that has moved is followed,
// and the manifest makes it installable.

import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  built, eachBrowser, enter, open, repeat, statusText, waitForText, waitUntilReading, test,
} from './browsers.mjs';
import { makeRelease, noteModules, releaseSeen } from './releases.mjs';
import { serve } from './serve.mjs';

const prefix = '/mathe/wertetabelle/';

// Once the worker has taken the page and kept every file of the site in
// one cache of its folder's, the one of the release (its worker's mark) of
// `root` if given.
async function kept(page, root = null) {
  const release = root && /const release = '([^']+)'/.exec(readFileSync(join(root, 'service-worker.js'), 'utf8'))[1];
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await page.waitForFunction(async (mark) => {
    const { scope } = await navigator.serviceWorker.ready;
    const names = (await caches.keys()).filter((name) => name.endsWith(` ${scope}`));
    return names.length === 1 && (mark === null || names[0].split(' ')[2] === mark) &&
      (await (await caches.open(names[0])).keys()).length > 10;
  }, {}, release);
}

// Two releases whose every file differs: the site as release A, and B.
let releaseA = null;
let releaseB = null;
const cleanUps = [];
before(() => {
  releaseA = makeRelease('A', (cleanUp) => cleanUps.push(cleanUp));
  releaseB = makeRelease('B', (cleanUp) => cleanUps.push(cleanUp));
});
after(() => cleanUps.forEach((cleanUp) => cleanUp()));

// A new release put up over the old one, as one unpacked from its archive:
// its files carry its commit's time, a day later than the old one's.
function putUp(host, root) {
  host.root = root;
  host.modified = new Date(host.modified.getTime() + 24 * 60 * 60 * 1000);
}

const headingOf = (page) => page.evaluate(() => document.querySelector('h1').textContent);

eachBrowser('offline and installable', (kind, mode, browser) => {
  test('once opened, the page runs without the network, and a new release replaces the kept copy', async () => {
    const server = await serve(releaseA, { prefix });
    const visit = async (url = `${server.url}?mode=${mode}`) => {
      await page.goto(url);
      await waitUntilReading(page);
      return releaseSeen(page, server.host.root, { A: releaseA, B: releaseB });
    };
    const page = await open(browser(), `${server.url}?mode=${mode}`, { before: [noteModules] });
    try {
      await kept(page);
      server.host.offline = true;
      await page.reload();
      await waitUntilReading(page);
      await enter(page, '3');
      await waitForText(page, repeat);
      // A school's proxy that answers for the network that is gone.
      server.host.offline = false;
      server.host.failing = 503;
      await page.reload();
      await waitUntilReading(page);
      server.host.failing = 0;
      // A file changed on the host within the release (a teacher's own
      // heading): the kept copy follows it at the next visit.
      const index = readFileSync(join(releaseA, 'index.html'), 'utf8');
      server.host.bodies['index.html'] = index.replace('<h1>Wertetabelle</h1>', '<h1>Wertetabelle, 7b</h1>');
      server.host.modified = new Date(server.host.modified.getTime() + 24 * 60 * 60 * 1000);
      await visit();
      server.host.offline = true;
      await visit();
      assert.equal(await headingOf(page), 'Wertetabelle, 7b');
      server.host.offline = false;
      delete server.host.bodies['index.html'];
      // A new release on the host: run whole by the second visit at the
      // latest, never the new page with the old modules, and kept.
      putUp(server.host, releaseB);
      const seen = [];
      for (let visit_ = 1; visit_ <= 3; visit_++) seen.push(await visit());
      console.log(`${kind.name}: a new release on an ordinary host, visit by visit: ${seen.map(({ whole }) => whole).join(', ')}`);
      assert.deepEqual(seen.filter(({ whole }) => whole === null), [], 'a mix of two releases');
      assert.equal(seen[1].whole, 'B');
      await kept(page, releaseB);
      server.host.offline = true;
      assert.equal((await visit()).whole, 'B');
    } finally {
      await page.close();
      server.close();
    }
  });

  test('a network that does not answer: the kept copy does, after a few seconds', async () => {
    const server = await serve(releaseA, { prefix });
    const page = await open(browser(), `${server.url}?mode=${mode}`);
    try {
      await kept(page);
      server.host.hanging = true;
      const start = Date.now();
      await page.reload();
      await waitUntilReading(page);
      console.log(`${kind.name}: a page whose network hangs ran after ${Date.now() - start} ms`);
      await enter(page, '1');
      await waitForText(page, repeat);
    } finally {
      await page.close();
      server.close();
    }
  });

  test('two copies on one host keep their own, and a page that has moved is followed', async () => {
    const server = await serve(releaseA, { prefix: '/a/', copies: ['/b/'] });
    const a = await open(browser(), `${server.origin}/a/?mode=${mode}`);
    const b = await open(browser(), `${server.origin}/b/?mode=${mode}`);
    try {
      await kept(a);
      await kept(b);
      server.host.offline = true;
      for (const [page, folder] of [[a, '/a/'], [b, '/b/']]) {
        await page.goto(`${server.origin}${folder}?mode=${mode}`);
        await waitUntilReading(page);
      }
      server.host.offline = false;
      server.host.redirects['/a/'] = `${server.origin}/b/`;
      await a.goto(`${server.origin}/a/?mode=${mode}`);
      await waitUntilReading(a);
      assert.equal(await a.evaluate(() => location.pathname), '/b/');
    } finally {
      await a.close();
      await b.close();
      server.close();
    }
  });

  test('a network that answers at once leaves no wait behind', async () => {
    const server = await serve(releaseA, { prefix });
    const page = await open(browser(), `${server.url}?mode=${mode}`, { before: [noteModules] });
    try {
      await kept(page);
      await page.goto(`${server.url}?mode=${mode}`);
      await waitUntilReading(page);
      // Past the worker's patience for that visit's requests, which the
      // network answered at once: the next visit asks it again.
      await new Promise((resolve) => setTimeout(resolve, 5000));
      putUp(server.host, releaseB);
      await page.goto(`${server.url}?mode=${mode}`);
      await waitUntilReading(page);
      assert.equal((await releaseSeen(page, releaseB, { A: releaseA, B: releaseB })).whole, 'B');
    } finally {
      await page.close();
      server.close();
    }
  });

  test('over plain http on a school\'s server the page runs, and says beside the keys that it cannot be kept', async () => {
    if (kind.name !== 'chromium') return;
    const server = await serve(releaseA, { prefix });
    const page = await open(browser(), server.url.replace('127.0.0.1', 'schulserver'));
    let secure = null;
    try {
      assert.equal(await page.evaluate(() => window.isSecureContext), false);
      assert.equal(await page.$eval('#not-kept', (element) => element.hidden), false);
      assert.ok(!(await page.$eval('#status', (element) => element.textContent)).includes('https'));
      await enter(page, '1');
      await waitForText(page, repeat);
      secure = await open(browser(), server.url);
      assert.equal(await secure.$eval('#not-kept', (element) => element.hidden), true);
    } finally {
      await page.close();
      await secure?.close();
      server.close();
    }
  });

  test('the manifest names the app, starts and stands in its folder, and has its icons', async () => {
    const server = await serve(releaseA, { prefix });
    const page = await open(browser(), server.url);
    try {
      const manifestUrl = await page.$eval('link[rel="manifest"]', (element) => element.href);
      const manifest = await (await fetch(manifestUrl)).json();
      assert.equal(manifest.name, 'Wertetabelle');
      assert.equal(manifest.display, 'standalone');
      assert.equal(new URL(manifest.start_url, manifestUrl).href, server.url);
      assert.equal(new URL(manifest.scope, manifestUrl).href, server.url);
      for (const icon of manifest.icons) {
        const png = Buffer.from(await (await fetch(new URL(icon.src, manifestUrl))).arrayBuffer());
        assert.equal(png.subarray(1, 4).toString(), 'PNG');
        assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes);
      }
      if (kind.name === 'chromium') {
        await kept(page);
        const session = await page.createCDPSession();
        const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
      }
    } finally {
      await page.close();
      server.close();
    }
  });
}, { modes: ['jspi'], webkit: true });

// Each visit runs one release whole, whatever the host, the network and the
// upload: a school's server over plain http (no worker), a file that comes
// late on the first visit after a new release, an upload half done, and one
// that lacks a file on a first visit.
eachBrowser('one release whole', (kind, mode, browser) => {
  const releases = () => ({ A: releaseA, B: releaseB, ...more });
  const more = {};
  before(() => {
    for (const name of ['C', 'D', 'E']) more[name] = makeRelease(name, (cleanUp) => cleanUps.push(cleanUp));
  });
  const seenBy = (page, server) => releaseSeen(page, server.host.root, releases());

  test('over plain http: every visit one release whole, and the new one by the second visit', async () => {
    const server = await serve(releaseA, { prefix });
    const address = `${server.url.replace('127.0.0.1', 'schulserver')}?mode=${mode}`;
    const page = await open(browser(), address, { before: [noteModules] });
    const pages = [page];
    try {
      assert.equal(await page.evaluate(() => window.isSecureContext), false);
      assert.equal((await seenBy(page, server)).whole, 'A');
      const runs = [];
      // Each way to come back, after a new release was put up: the address
      // opened again, F5, a new tab.
      const ways = [
        ['opened', async () => { await page.goto(address); return page; }],
        ['F5', async () => { await page.reload(); return page; }],
        ['a new tab', async () => {
          const tab = await open(browser(), address, { before: [noteModules], running: false });
          pages.push(tab);
          return tab;
        }],
      ];
      for (const [way, visit] of ways) {
        putUp(server.host, server.host.root === releaseA ? releaseB : releaseA);
        const wanted = server.host.root === releaseA ? 'A' : 'B';
        const seen = [];
        for (let time = 0; time < 2; time++) {
          const shown = await visit();
          await waitUntilReading(shown);
          seen.push(await seenBy(shown, server));
        }
        runs.push(`${way}: ${seen.map(({ whole }) => whole ?? 'a mix').join(', ')}`);
        assert.deepEqual(seen.filter(({ whole }) => whole === null), [], `${way}: a mix of two releases`);
        assert.equal(seen[1].whole, wanted, `${way}: the second visit`);
      }
      console.log(`${kind.name} over plain http, the visits after a new release: ${runs.join('; ')}`);
    } finally {
      for (const one of pages) await one.close();
      server.close();
    }
  });

  test('a file late on the first visit after a new release: one release whole, then the new one, offline too', async () => {
    const server = await serve(releaseA, { prefix });
    const address = `${server.url}?mode=${mode}`;
    const page = await open(browser(), address, { before: [noteModules] });
    const runs = [];
    try {
      await kept(page);
      // Later than the worker's patience.
      const late = 6000;
      const rounds = [['B', 'index.html'], ['C', 'main.mjs'], ['D', 'wertetabelle.wasm'], ['E', 'page.css']];
      for (const [name, file] of rounds) {
        const root = releases()[name];
        putUp(server.host, root);
        server.host.late = { [built(file, root)]: late };
        await page.goto(address);
        await waitUntilReading(page);
        const first = await seenBy(page, server);
        server.host.late = {};
        await kept(page, root);
        await page.goto(address);
        await waitUntilReading(page);
        const next = await seenBy(page, server);
        server.host.offline = true;
        await page.goto(address);
        await waitUntilReading(page);
        const offline = await seenBy(page, server);
        server.host.offline = false;
        runs.push(`${name} with ${file} late: ${[first, next, offline].map(({ whole }) => whole ?? 'a mix').join(', ')}`);
        assert.notEqual(first.whole, null, `${file} late: a mix of two releases: ${JSON.stringify(first.seen)}`);
        assert.equal(next.whole, name, `${file} late: the next visit`);
        assert.equal(offline.whole, name, `${file} late: offline`);
      }
    } finally {
      console.log(`${kind.name}: ${runs.join('; ')}`);
      await page.close();
      server.close();
    }
  });

  test('an upload half done: one release whole or a word that the site is being put up; then the new one, offline in both modes', async () => {
    const server = await serve(releaseA, { prefix });
    const address = (asked = mode) => `${server.url}?mode=${asked}`;
    const page = await open(browser(), address(), { before: [noteModules] });
    try {
      await kept(page);
      // The new page and worker are up, the old release's files still there.
      for (const file of ['index.html', 'service-worker.js']) {
        server.host.bodies[file] = readFileSync(join(releaseB, file));
      }
      server.host.modified = new Date(server.host.modified.getTime() + 24 * 60 * 60 * 1000);
      await page.goto(address());
      await page.waitForFunction(() => ['reading', 'error'].includes(document.querySelector('#status').dataset.state));
      const state = await page.$eval('#status', (element) => [element.dataset.state, element.textContent]);
      const midway = state[0] === 'error' ? state[1] : (await seenBy(page, server)).whole;
      console.log(`${kind.name}: mid-upload the page ran ${midway}`);
      assert.ok(['A', 'B'].includes(midway) || /unvollständig oder wird gerade erneuert/.test(midway), midway);
      // Without network meanwhile, the kept copy is the old release's, whole.
      server.host.offline = true;
      await page.goto(address());
      await waitUntilReading(page);
      assert.equal((await seenBy(page, server)).whole, 'A', 'offline mid-upload');
      server.host.offline = false;
      server.host.bodies = {};
      putUp(server.host, releaseB);
      await page.goto(address());
      await waitUntilReading(page);
      assert.equal((await seenBy(page, server)).whole, 'B');
      await kept(page, releaseB);
      server.host.offline = true;
      for (const asked of ['jspi', 'asyncify']) {
        await page.goto(address(asked));
        await waitUntilReading(page);
        assert.equal((await seenBy(page, server)).whole, 'B', `offline, ${asked}`);
      }
    } finally {
      await page.close();
      server.close();
    }
  });

  test('an upload that lacks a file on a first visit: the page says so, and runs by the second F5 once it is mended', async () => {
    const server = await serve(releaseB, { prefix });
    server.host.missing.add(built('line_discipline.mjs', releaseB));
    const page = await open(browser(), `${server.url}?mode=${mode}`, { before: [noteModules], running: false });
    try {
      await page.waitForFunction(() => document.querySelector('#status').dataset.state === 'error');
      assert.match(await statusText(page), /unvollständig oder wird gerade erneuert: laden Sie sie in einer Weile neu/);
      server.host.missing.clear();
      let reloads = 0;
      let running = false;
      while (!running && reloads < 2) {
        reloads += 1;
        await page.reload();
        await page.waitForFunction(() => ['reading', 'error'].includes(document.querySelector('#status').dataset.state));
        running = await page.$eval('#status', (element) => element.dataset.state === 'reading');
      }
      console.log(`${kind.name}: mended, the page ran after ${reloads} F5`);
      assert.ok(running, await statusText(page));
      assert.equal((await seenBy(page, server)).whole, 'B');
    } finally {
      await page.close();
      server.close();
    }
  });
}, { modes: ['jspi'] });
