#!/usr/bin/env node
// Audits the built page as web developers do: Lighthouse 12 (its mobile
// run: a mid-range phone, a slow network and a CPU slowed 4 times, all
// simulated) in Debian's Chromium, and prints the four scores and what
// holds the performance score back. Not part of the test command: the
// page tests run axe-core, and Lighthouse's figures are for web/README.md.
//
// usage: node tools/page_audit.mjs [SITE]   (default build-wasm/web; after npm ci --prefix web)
// DUMP names a file for the whole report (JSON).
import { createRequire } from 'node:module';
import { resolve } from 'node:path';

const require = createRequire(resolve('web/package.json'));
const { default: lighthouse } = await import(require.resolve('lighthouse'));
const { default: puppeteer } = await import(require.resolve('puppeteer-core'));
const { serve } = await import(resolve('web/tests/serve.mjs'));

const site = resolve(process.argv[2] ?? 'build-wasm/web');
const server = await serve(site);
const root = process.getuid?.() === 0;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium', headless: true,
  args: ['--remote-debugging-port=0', ...(root ? ['--no-sandbox'] : [])],
});
try {
  const port = Number(new URL(browser.wsEndpoint()).port);
  const { lhr } = await lighthouse(server.url, { port, output: 'json', logLevel: 'error' });
  if (process.env.DUMP) (await import('node:fs')).writeFileSync(process.env.DUMP, JSON.stringify(lhr));
  const scores = Object.values(lhr.categories).map((category) => `${category.title} ${Math.round(category.score * 100)}`);
  console.log(`Lighthouse ${lhr.lighthouseVersion}, ${lhr.configSettings.formFactor}: ${scores.join(', ')}`);
  for (const id of ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift', 'speed-index']) {
    const audit = lhr.audits[id];
    console.log(`  ${audit.title}: ${audit.displayValue} (score ${audit.score})`);
  }
  const holding = Object.values(lhr.audits)
    .filter((audit) => audit.details?.type === 'opportunity' && audit.score !== null && audit.score < 0.9)
    .map((audit) => `${audit.title}${audit.displayValue ? ` (${audit.displayValue})` : ''}`);
  for (const item of lhr.audits['layout-shifts']?.details?.items ?? []) console.log(`  layout shift ${item.score.toFixed(3)}: ${item.node?.snippet ?? item.node?.selector ?? ''}`);
  console.log(`  held back by: ${holding.join('; ') || 'nothing Lighthouse names'}`);
  for (const [name, category] of Object.entries(lhr.categories)) {
    if (name === 'performance') continue;
    const failing = category.auditRefs.map((ref) => lhr.audits[ref.id])
      .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode === 'binary');
    if (failing.length) console.log(`  ${category.title}: ${failing.map((audit) => audit.title).join('; ')}`);
  }
} finally {
  await browser.close();
  server.close();
}
