// WebKit, the engine of Safari on every iPad and iPhone: WebKitGTK's
// MiniBrowser driven by its WebDriver (Debian: webkit2gtk-driver) in a
// virtual display of its own (xvfb). Puppeteer does not drive WebKit, so a
// page here is a small stand-in with the few calls of puppeteer's Page that
// the tests which run in WebKit make: each page a WebDriver session (a
// window of its own), and a script given to evaluateOnNewDocument run
// after every load, since classic WebDriver has no way to run one before.

import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { connect, createServer } from 'node:net';
import { Builder, By, Key } from 'selenium-webdriver';

const miniBrowser = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const webDriver = process.env.WEBKIT_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';

// Puppeteer's names of the keys the tests press, as WebDriver sends them.
const keys = {
  Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB, Shift: Key.SHIFT, Control: Key.CONTROL,
  Escape: Key.ESCAPE, ' ': ' ',
};
const key = (name) => keys[name] ?? (/^Key[A-Z]$/.test(name) ? name.slice(3).toLowerCase() : name);

const call = (fn) => `return (${fn}).apply(null, arguments)`;

class Page {
  constructor(driver, timeout, stopDriver) {
    this.driver = driver;
    this.stopDriver = stopDriver;
    this.timeout = timeout;
    this.scripts = [];
    const actions = () => driver.actions({ async: true });
    this.keyboard = {
      press: (name) => actions().keyDown(key(name)).keyUp(key(name)).perform(),
      type: (text) => actions().sendKeys(text).perform(),
      down: (name) => actions().keyDown(key(name)).perform(),
      up: (name) => actions().keyUp(key(name)).perform(),
    };
  }

  setDefaultTimeout(ms) {
    this.timeout = ms;
  }

  async evaluateOnNewDocument(fn) {
    this.scripts.push(fn);
  }

  async afterLoad() {
    for (const fn of this.scripts) await this.driver.executeScript(call(fn));
  }

  async goto(url) {
    await this.driver.get(url);
    await this.afterLoad();
  }

  async reload() {
    await this.driver.navigate().refresh();
    await this.afterLoad();
  }

  evaluate(fn, ...args) {
    return this.driver.executeScript(call(fn), ...args);
  }

  $eval(selector, fn, ...args) {
    return this.driver.executeScript(`return (${fn})(document.querySelector(arguments[0]), ...[...arguments].slice(1))`,
      selector, ...args);
  }

  // Looks every `polling` ms (50 unless a number is given) until `fn` gives
  // something true, and gives up after the page's time-out.
  async waitForFunction(fn, options = {}, ...args) {
    const every = typeof options.polling === 'number' ? options.polling : 50;
    const until = Date.now() + (options.timeout ?? this.timeout);
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > until) throw new Error(`Waiting failed: ${options.timeout ?? this.timeout}ms exceeded`);
      await new Promise((resolve) => setTimeout(resolve, every));
    }
  }

  async click(selector) {
    await (await this.driver.findElement(By.css(selector))).click();
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    await this.driver.quit().catch(() => {});
    this.stopDriver();
  }
}

// A port that nothing listens on now, for a WebDriver to take.
async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// Once something listens on the port, for up to 10 s.
async function listening(port) {
  for (let tries = 0; tries < 200; tries++) {
    const socket = connect(port, '127.0.0.1');
    const up = await new Promise((resolve) => {
      socket.once('connect', () => resolve(true));
      socket.once('error', () => resolve(false));
    });
    socket.destroy();
    if (up) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no WebDriver on port ${port}`);
}

// A virtual display for a test file: its newPage() opens a MiniBrowser
// window under a WebDriver of its own (one takes one session at a time),
// its close() ends them all.
export async function launchWebKit(timeout) {
  const display = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const [number] = await once(display.stdout, 'data');
  const pages = new Set();
  return {
    async newPage() {
      const port = await freePort();
      const driver = spawn(webDriver, [`--port=${port}`], {
        stdio: 'ignore', env: { ...process.env, DISPLAY: `:${String(number).trim()}` },
      });
      await listening(port);
      const session = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
      }).build();
      const page = new Page(session, timeout, () => driver.kill());
      pages.add(page);
      return page;
    },
    async close() {
      await Promise.all([...pages].map((page) => page.close()));
      display.kill();
    },
  };
}
