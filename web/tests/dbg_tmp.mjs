import puppeteer from 'puppeteer-core';
import { serve } from '/work/main/web/tests/serve.mjs';
const server = await serve('/work/main/build-wasm/web');
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => document.querySelector('#status').dataset.state === 'reading');
  const show = () => page.evaluate(() => { const b = window.terminal.buffer.active; const out = [];
    for (let y = Math.max(0, b.baseY + b.cursorY - 2); y <= b.baseY + b.cursorY; y++) out.push(JSON.stringify(b.getLine(y).translateToString(true)) + b.getLine(y).isWrapped);
    return out.join('\n') + ' x=' + b.cursorX + ' cols=' + window.terminal.cols; });
  for (const t of ['\u009d0;Titel\u0007', '\x15', '\u0090', '\x15']) {
  await page.evaluate((t) => window.terminal.paste(t), t); await new Promise(r => setTimeout(r, 200)); console.log(await show());
  }
} finally { await browser.close(); server.close(); }
