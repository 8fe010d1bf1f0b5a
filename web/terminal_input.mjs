// What a person gives the terminal besides the keys xterm.js reads, and
// takes from it: the clipboard's keys as every page has them, a copy with
// the program's tabs, text that comes without key
// events (dictation, a phone keyboard's suggestion, an input method), and
// a swipe over the terminal.

import { tabStop } from './line_discipline.mjs';

// The keyCode of a phone keyboard's keys, whose text comes in a later
// input event.
const phoneKey = 229;

// Keys that are the browser's, not the program's. Tab and Shift+Tab move
// the focus on, so that the keyboard alone leaves the terminal (the
// program's input skips a tab as white space anyway). Ctrl+V (Cmd+V)
// pastes, and Ctrl+C copies where text is selected: left to the browser,
// each key fires the paste or copy event that xterm.js handles. Ctrl+C with
// nothing selected stays the interrupt.
export function leaveBrowserKeysToBrowser(terminal) {
  terminal.attachCustomKeyEventHandler((event) => {
    // (WebKitGTK names Shift+Tab's key otherwise; its code is Tab's.)
    if ((event.key === 'Tab' || event.keyCode === 9) && !event.altKey && !event.ctrlKey && !event.metaKey) return false;
    // A phone's keyboard sends its text a task or more after the key on a
    // slow phone: xterm.js would look at the text box too early, or twice.
    // forwardTextWithoutKeys types it.
    if (event.keyCode === phoneKey) return false;
    if (event.type !== 'keydown' || event.altKey || !(event.ctrlKey || event.metaKey)) return true;
    const key = event.key.toLowerCase();
    if (key === 'v') return false;
    if (key === 'c' && terminal.hasSelection()) return false;
    return true;
  });
}

// A selection copied (Ctrl+C, the context menu) as the program wrote it:
// xterm.js copies the cells, where a tab is the blanks it passed over, so a
// spreadsheet would get each row as one cell of text. Cells a tab passed
// over were never written, and end at a tab stop: such a run copies as its
// tabs. A line wrapped over rows copies once, unbroken.

function rowText(row, from, to) {
  let text = '';
  let blankFrom = null;  // where the run of cells never written began
  for (let x = from; x < to; x++) {
    const cell = row.getCell(x);
    if (!cell) break;
    if (cell.getWidth() === 0) continue;  // the right half of a wide character
    const chars = cell.getChars();
    if (chars === '') {
      blankFrom ??= x;
      continue;
    }
    if (blankFrom !== null) text += gap(blankFrom, x);
    blankFrom = null;
    text += chars;
  }
  return text;
}

function gap(from, to) {
  if (to % tabStop !== 0) return ' '.repeat(to - from);
  let tabs = '';
  for (let x = from; x < to; x = (Math.floor(x / tabStop) + 1) * tabStop) tabs += '\t';
  return tabs;
}

export function selectedText(terminal) {
  const range = terminal.getSelectionPosition();
  if (!range) return '';
  const buffer = terminal.buffer.active;
  let text = '';
  for (let y = range.start.y; y <= range.end.y; y++) {
    const row = buffer.getLine(y);
    if (!row) break;
    if (y > range.start.y && !row.isWrapped) text += '\n';
    text += rowText(row, y === range.start.y ? range.start.x : 0, y === range.end.y ? range.end.x : terminal.cols);
  }
  return text;
}

export function copyAsWritten(terminal) {
  // Before xterm.js's own handler, on its text box inside.
  terminal.element.addEventListener('copy', (event) => {
    if (!terminal.hasSelection() || !event.clipboardData) return;
    event.clipboardData.setData('text/plain', selectedText(terminal));
    event.preventDefault();
    event.stopImmediatePropagation();
  }, true);
}

// xterm.js drops typed text that comes without a key while it keeps its
// screen-reader view, and leaves a phone keyboard's text to us: handed on
// here, as if typed, whenever it comes. Text that comes with a key that
// xterm.js took (keydown to keyup) it has typed already, and a composition
// it types itself at its end. Without its screen-reader view xterm.js types
// text that comes without a key itself, but not while a phone's key is down.
export function forwardTextWithoutKeys(terminal) {
  const textarea = terminal.textarea;
  let down = null;  // the keyCode of the key that is down
  textarea.addEventListener('keydown', (event) => {
    down = event.keyCode;
  });
  textarea.addEventListener('keyup', () => {
    down = null;
  });
  textarea.addEventListener('input', (event) => {
    const phone = down === phoneKey;
    if ((down !== null && !phone) || event.isComposing || event.inputType !== 'insertText' || !event.data) return;
    if (terminal.options.screenReaderMode || phone) terminal.input(event.data);
  });
}

// A swipe over the terminal scrolls its lines, a line for each row's
// height the finger moves, and a flick goes on after the finger has left,
// slowing down, as lists on phones do, unless the reader asked for less
// motion. The page itself neither scrolls nor
// reloads at such a swipe: page.css gives the terminal touch-action: none.
const flick = {
  recent: 100,       // ms of the finger's last moves that give its speed
  slowing: 0.997,    // the speed kept from one ms to the next
  fastest: 6,        // px/ms, the speed a flick starts with at most
  slowest: 0.05,     // px/ms, where it stops
};

export function scrollBySwipe(terminal, element) {
  let lastY = null;
  let moved = 0;  // pixels moved and not yet scrolled
  let moves = [];  // the finger's recent moves: { time, y }
  let gliding = null;  // the frame a flick waits for
  const rowHeight = () => element.querySelector('.xterm-screen').getBoundingClientRect().height / terminal.rows;
  // Scrolls by whole lines, keeps the rest; false at the top or the end.
  const scrollBy = (pixels) => {
    moved += pixels;
    const lines = Math.trunc(moved / rowHeight());
    if (lines === 0) return true;
    const before = terminal.buffer.active.viewportY;
    terminal.scrollLines(lines);
    moved -= lines * rowHeight();
    return terminal.buffer.active.viewportY !== before;
  };
  const stopGliding = () => {
    if (gliding !== null) cancelAnimationFrame(gliding);
    gliding = null;
  };
  element.addEventListener('touchstart', (event) => {
    stopGliding();
    lastY = event.touches.length === 1 ? event.touches[0].clientY : null;
    moved = 0;
    moves = lastY === null ? [] : [{ time: event.timeStamp, y: lastY }];
  }, { passive: true });
  element.addEventListener('touchmove', (event) => {
    if (lastY === null || event.touches.length !== 1) return;
    const y = event.touches[0].clientY;
    scrollBy(lastY - y);
    lastY = y;
    moves.push({ time: event.timeStamp, y });
    while (moves.length > 2 && moves[0].time < event.timeStamp - flick.recent) moves.shift();
  }, { passive: true });
  const end = (event) => {
    if (lastY === null) return;
    lastY = null;
    // The speed of the last moves; none if the finger rested before it left.
    const first = moves[0];
    const last = moves.at(-1);
    const span = last ? last.time - first.time : 0;
    if (!last || span <= 0 || event.timeStamp - last.time > flick.recent) return;
    // Asked for less motion: the lines stop where the finger left them.
    if (window.matchMedia('(prefers-reduced-motion: reduce)').matches) return;
    let speed = Math.max(-flick.fastest, Math.min(flick.fastest, (first.y - last.y) / span));
    let before = performance.now();
    const glide = (now) => {
      const elapsed = now - before;
      before = now;
      const more = scrollBy(speed * elapsed);
      speed *= flick.slowing ** elapsed;
      gliding = Math.abs(speed) < flick.slowest || !more ? null : requestAnimationFrame(glide);
    };
    gliding = requestAnimationFrame(glide);
  };
  element.addEventListener('touchend', end);
  element.addEventListener('touchcancel', () => {
    lastY = null;
  });
}
