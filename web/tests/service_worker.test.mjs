// The page kept for the times without network, and kept as an app, under a
// teacher's sub-path, in real browsers, on a host that serves it as an
// ordinary static host does: once opened it runs with the host gone, a new
// release on the host reaches the visitor whole and replaces the kept copy,
// two copies on one host keep their own, a page that has moved is followed,
// and the manifest makes it installable.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { eachBrowser, enter, open, repeat, site, waitForText, waitUntilReading } from './browsers.mjs';
import { serve } from './serve.mjs';

const prefix = '/mathe/wertetabelle/';

// Once the worker has taken the page and kept every file of the site in
// one cache of its folder's, the one of the worker's `release` if given.
async function kept(page, release = null) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await page.waitForFunction(async (version) => {
    const { scope } = await navigator.serviceWorker.ready;
    const names = (await caches.keys()).filter((name) => name.endsWith(` ${scope}`));
    return names.length === 1 && (version === null || names[0].startsWith(`wertetabelle ${version} `)) &&
      (await (await caches.open(names[0])).keys()).length > 10;
  }, {}, release);
}

const worker = readFileSync(join(site, 'service-worker.js'), 'utf8');
const version = /const version = '([^']+)'/.exec(worker)[1];
const newVersion = '9.9.9';

// A new release unpacked over the old one: its files carry a later time;
// its page, its module and its worker differ from the old ones.
function newRelease(host, heading) {
  const index = readFileSync(join(site, 'index.html'), 'utf8');
  host.bodies['index.html'] = index.replace('<h1>Wertetabelle</h1>', `<h1>${heading}</h1>`);
  host.bodies['main.mjs'] = `${readFileSync(join(site, 'main.mjs'), 'utf8')}\nwindow.release = '${heading}';\n`;
  host.bodies['service-worker.js'] = worker.replace(`'${version}'`, `'${newVersion}'`);
  host.modified = new Date(host.modified.getTime() + 20 * 24 * 60 * 60 * 1000);
}

const release = (page) => page.evaluate(() => [document.querySelector('h1').textContent, window.release ?? '']);

eachBrowser('offline and installable', (kind, mode, browser) => {
  test('once opened, the page runs without the network, and a new release replaces the kept copy', async () => {
    const server = await serve(site, { prefix });
    const page = await open(browser(), `${server.url}?mode=${mode}`);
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
      const index = readFileSync(join(site, 'index.html'), 'utf8');
      server.host.bodies['index.html'] = index.replace('<h1>Wertetabelle</h1>', '<h1>Wertetabelle, 7b</h1>');
      server.host.modified = new Date(server.host.modified.getTime() + 24 * 60 * 60 * 1000);
      await page.goto(`${server.url}?mode=${mode}`);
      await waitUntilReading(page);
      server.host.offline = true;
      await page.goto(`${server.url}?mode=${mode}`);
      await waitUntilReading(page);
      assert.equal((await release(page))[0], 'Wertetabelle, 7b');
      server.host.offline = false;
      // A new release on the host: shown whole by the second visit at the
      // latest, never the new page with the old module, and kept.
      newRelease(server.host, 'Wertetabelle, neu');
      const seen = [];
      for (let visit = 1; visit <= 3; visit++) {
        await page.goto(`${server.url}?mode=${mode}`);
        await waitUntilReading(page);
        seen.push((await release(page)).join(' / '));
      }
      console.log(`${kind.name}: a new release on an ordinary host, visit by visit: ${seen.join('; ')}`);
      const whole = 'Wertetabelle, neu / Wertetabelle, neu';
      assert.ok(seen.every((one) => one === whole || one === 'Wertetabelle / '), `a mix of two releases: ${seen}`);
      assert.equal(seen[1], whole);
      await kept(page, newVersion);
      server.host.offline = true;
      await page.goto(`${server.url}?mode=${mode}`);
      await waitUntilReading(page);
      assert.deepEqual(await release(page), ['Wertetabelle, neu', 'Wertetabelle, neu']);
    } finally {
      await page.close();
      server.close();
    }
  });

  test('a network that does not answer: the kept copy does, after a few seconds', async () => {
    const server = await serve(site, { prefix });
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
    const server = await serve(site, { prefix: '/a/', copies: ['/b/'] });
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
    const server = await serve(site, { prefix });
    const page = await open(browser(), `${server.url}?mode=${mode}`);
    try {
      await kept(page);
      await page.goto(`${server.url}?mode=${mode}`);
      await waitUntilReading(page);
      // Past the worker's patience for that visit's requests, which the
      // network answered at once: the next visit asks it again.
      await new Promise((resolve) => setTimeout(resolve, 5000));
      newRelease(server.host, 'Wertetabelle, neu');
      await page.goto(`${server.url}?mode=${mode}`);
      await waitUntilReading(page);
      assert.equal((await release(page))[0], 'Wertetabelle, neu');
    } finally {
      await page.close();
      server.close();
    }
  });

  test('over plain http on a school\'s server the page runs, and says beside the keys that it cannot be kept', async () => {
    if (kind.name !== 'chromium') return;
    const server = await serve(site, { prefix });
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
    const server = await serve(site, { prefix });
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
