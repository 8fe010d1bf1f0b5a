// The page kept for the times without network, and kept as an app, under a
// teacher's sub-path, in real browsers: once opened it runs with the host
// gone, a new release on the host replaces the kept copy, and the manifest
// makes it installable.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { eachBrowser, enter, open, repeat, site, waitForText, waitUntilReading } from './browsers.mjs';
import { serve } from './serve.mjs';

const prefix = '/mathe/wertetabelle/';

// Once the worker has taken the page and kept every file of the site.
async function kept(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await page.waitForFunction(async () => {
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length > 10;
  });
}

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
      // A new release on the host: shown at the next visit, and kept.
      server.host.offline = false;
      const index = readFileSync(join(site, 'index.html'), 'utf8');
      server.host.bodies['index.html'] = index.replace('<h1>Wertetabelle</h1>', '<h1>Wertetabelle, neu</h1>');
      await page.reload();
      await waitUntilReading(page);
      assert.equal(await page.$eval('h1', (element) => element.textContent), 'Wertetabelle, neu');
      server.host.offline = true;
      await page.reload();
      await waitUntilReading(page);
      assert.equal(await page.$eval('h1', (element) => element.textContent), 'Wertetabelle, neu');
      // The new release's worker drops the old release's copy.
      server.host.offline = false;
      const worker = readFileSync(join(site, 'service-worker.js'), 'utf8');
      const release = /const release = '([^']+)'/.exec(worker)[1];
      server.host.bodies['service-worker.js'] = worker.replace(release, 'wertetabelle-9.9.9');
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await page.waitForFunction(async () => (await caches.keys()).join() === 'wertetabelle-9.9.9');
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
}, { modes: ['jspi'] });
