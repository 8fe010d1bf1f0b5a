// What a person gives the terminal besides the keys xterm.js reads: the
// clipboard's keys as every page has them, text that comes without key
// events (dictation, a phone keyboard's suggestion, an input method), and
// a swipe over the terminal.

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
    // A phone's keyboard (keyCode 229) sends its text in a later input
    // event, on a slow phone a task or more later: xterm.js would look at
    // the text box too early, or twice. forwardTextWithoutKeys types it.
    if (event.keyCode === 229) return false;
    if (event.type !== 'keydown' || event.altKey || !(event.ctrlKey || event.metaKey)) return true;
    const key = event.key.toLowerCase();
    if (key === 'v') return false;
    if (key === 'c' && terminal.hasSelection()) return false;
    return true;
  });
}

// xterm.js drops typed text that comes without a key while it keeps its
// screen-reader view, and leaves a phone keyboard's text to us: handed on
// here, as if typed, whenever it comes. Text that comes with a key that
// xterm.js took (keydown to keyup) it has typed already, and a composition
// it types itself at its end. Without its screen-reader view xterm.js types
// text that comes without a key itself, but not while a phone's key is down.
export function forwardTextWithoutKeys(terminal) {
  const textarea = terminal.textarea;
  let keyDown = false;
  let phoneKeyDown = false;
  textarea.addEventListener('keydown', (event) => {
    keyDown = event.keyCode !== 229;
    phoneKeyDown = event.keyCode === 229;
  });
  textarea.addEventListener('keyup', () => {
    keyDown = false;
    phoneKeyDown = false;
  });
  textarea.addEventListener('input', (event) => {
    if (keyDown || event.isComposing || event.inputType !== 'insertText' || !event.data) return;
    if (terminal.options.screenReaderMode || phoneKeyDown) terminal.input(event.data);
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
