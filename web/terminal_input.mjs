// What a person gives the terminal besides the keys xterm.js reads: the
// clipboard's keys as every page has them, text that comes without key
// events (dictation, a phone keyboard's suggestion, an input method), and
// a swipe over the terminal.

// Ctrl+V (Cmd+V) pastes, and Ctrl+C copies where text is selected: left to
// the browser, each key fires the paste or copy event that xterm.js
// handles. Ctrl+C with nothing selected stays the interrupt.
export function leaveClipboardKeysToBrowser(terminal) {
  terminal.attachCustomKeyEventHandler((event) => {
    if (event.type !== 'keydown' || event.altKey || !(event.ctrlKey || event.metaKey)) return true;
    const key = event.key.toLowerCase();
    if (key === 'v') return false;
    if (key === 'c' && terminal.hasSelection()) return false;
    return true;
  });
}

// xterm.js drops typed text that comes without a key while it keeps its
// screen-reader view: handed on here, as if typed. Text that comes with a
// key (keydown to keyup) xterm.js has taken already.
export function forwardTextWithoutKeys(terminal) {
  const textarea = terminal.textarea;
  let keyDown = false;
  textarea.addEventListener('keydown', () => {
    keyDown = true;
  });
  textarea.addEventListener('keyup', () => {
    keyDown = false;
  });
  textarea.addEventListener('input', (event) => {
    if (!terminal.options.screenReaderMode || keyDown || event.isComposing) return;
    if (event.inputType === 'insertText' && event.data) terminal.input(event.data);
  });
}

// A swipe over the terminal scrolls its lines, a line for each row's
// height the finger moves. The page itself neither scrolls nor reloads
// at such a swipe: page.css gives the terminal touch-action: none.
export function scrollBySwipe(terminal, element) {
  let lastY = null;
  let moved = 0;  // pixels moved and not yet scrolled
  element.addEventListener('touchstart', (event) => {
    lastY = event.touches.length === 1 ? event.touches[0].clientY : null;
    moved = 0;
  }, { passive: true });
  element.addEventListener('touchmove', (event) => {
    if (lastY === null || event.touches.length !== 1) return;
    const y = event.touches[0].clientY;
    moved += lastY - y;
    lastY = y;
    const screen = terminal.element.querySelector('.xterm-screen');
    const rowHeight = screen.getBoundingClientRect().height / terminal.rows;
    const lines = Math.trunc(moved / rowHeight);
    if (lines !== 0) {
      terminal.scrollLines(lines);
      moved -= lines * rowHeight;
    }
  }, { passive: true });
  const end = () => {
    lastY = null;
  };
  element.addEventListener('touchend', end);
  element.addEventListener('touchcancel', end);
}
