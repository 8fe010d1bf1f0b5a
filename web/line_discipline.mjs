// A console in line mode between the keys typed into the terminal and the
// program's standard input, as a Linux terminal gives it: each key is echoed
// as it comes; Backspace and Ctrl-U edit the line; Enter hands the line over
// with its line feed; Ctrl-D hands over what is typed so far, and on an empty
// line is one end of input; Ctrl-C shows ^C and interrupts the program. A
// read takes at most one line, and waits while none is ready.
//
// The echo is only ever text: a control character shows as ^X, so nothing
// typed or pasted can steer the terminal or make it answer into the line.
// And the screen shows what the program will read: the discipline follows
// where the terminal's cursor stands on the line (the program's output up
// to it and the echo since), so that an erased tab, a wide character or one
// past the end of a row is taken off the screen whole.

const encoder = new TextEncoder();
// What a reader takes for one character: a letter with its accents, an emoji
// with its modifiers. Backspace erases one.
const segmenter = new Intl.Segmenter();
// The terminal's tab stops: every 8 columns, as xterm.js and a VT100 set them.
export const tabStop = 8;

// The echo of a typed character: control characters show as ^X, as a Linux
// terminal shows them; the C1 controls (U+0080 to U+009F), which a terminal
// runs as ESC and a letter, as ^[ and that letter; every other character
// as itself.
function echoOf(character) {
  const code = character.codePointAt(0);
  if (code < 0x20 && character !== '\t') return '^' + String.fromCharCode(code + 64);
  if (code === 0x7f) return '^?';
  if (code >= 0x80 && code < 0xa0) return '^[' + String.fromCharCode(code - 64);
  return character;
}

// Columns a character takes, for a terminal that has no measure of its own:
// none for a mark that joins the character before, two for the wide
// characters of East Asian scripts and for emoji.
export function usualWidth(character) {
  if (/^[\p{M}\u200b-\u200f\ufe00-\ufe0f]+$/u.test(character)) return 0;
  const code = character.codePointAt(0);
  if ((code >= 0x1100 && code <= 0x115f) || (code >= 0x2e80 && code <= 0xa4cf) || (code >= 0xac00 && code <= 0xd7a3) ||
      (code >= 0xf900 && code <= 0xfaff) || (code >= 0xfe30 && code <= 0xfe4f) || (code >= 0xff00 && code <= 0xff60) ||
      (code >= 0xffe0 && code <= 0xffe6) || (code >= 0x1f300 && code <= 0x1faff) || (code >= 0x20000 && code <= 0x3fffd)) {
    return 2;
  }
  return 1;
}

// Where `text`, written from the start of a row, leaves the cursor: [rows
// down, column], a column of `columns` being the wrap that the terminal
// holds back until the next character. As xterm.js and a VT100 do it: a
// character that does not fit goes to the next row, a tab stops every 8
// columns but not past the last, and a mark joins the character before.
export function cursorAfter(text, columns, width) {
  let row = 0;
  let column = 0;
  for (const { segment } of segmenter.segment(text)) {
    if (segment === '\t') {
      if (column < columns) column = Math.min((Math.floor(column / tabStop) + 1) * tabStop, columns - 1);
      continue;
    }
    if (segment === '\r') {
      column = 0;
      continue;
    }
    const size = width(segment);
    if (column + size > columns) {
      row += 1;
      column = 0;
    }
    column += size;
  }
  return [row, column];
}

export function createLineDiscipline({ echo, interrupt, columns = () => 80, width = usualWidth }) {
  let line = [];  // the characters typed since the last hand-over: { text, at }
  let shown = '';  // the terminal's line up to its cursor, as it was written
  const output = new TextDecoder();
  const ready = [];  // byte chunks ready for reads; an empty one is an end of input
  let reader = null;  // a read waiting for a chunk: { size, resolve }

  function show(text) {
    const newline = text.lastIndexOf('\n');
    shown = newline < 0 ? shown + text : text.slice(newline + 1);
    echo(text);
  }

  function handOver(bytes) {
    ready.push(bytes);
    if (reader) {
      const { size, resolve } = reader;
      reader = null;
      resolve(take(size));
    }
  }

  function take(size) {
    const chunk = ready[0];
    if (chunk.length <= size) {
      ready.shift();
      return chunk;
    }
    ready[0] = chunk.subarray(size);
    return chunk.subarray(0, size);
  }

  function lineBytes() {
    return encoder.encode(line.map(({ text }) => text).join(''));
  }

  // Takes the screen back to where the line's character `from` began.
  function eraseFrom(from) {
    const start = line.slice(from).find((character) => character.at !== null)?.at ?? null;
    line = line.slice(0, from);
    if (start === null) return;
    const cells = columns();
    const [endRow, endColumn] = cursorAfter(shown, cells, width);
    let [row, column] = cursorAfter(shown.slice(0, start), cells, width);
    shown = shown.slice(0, start);
    if (row === endRow && column === endColumn) return;
    // Back to its place on the row, and the rest of the row blank again.
    if (row === endRow && endColumn < cells) {
      echo('\b'.repeat(endColumn - column) + '\x1b[K');
      return;
    }
    // Across rows: the cursor goes to its place, and what follows it on the
    // screen goes too. Where that place is the end of a row, the character
    // there is written again, so that the terminal holds its wrap back as
    // it did before.
    let again = '';
    if (column >= cells) {
      again = [...segmenter.segment(shown)].at(-1)?.segment ?? '';
      column -= width(again);
    }
    const up = endRow - row;
    echo((up > 0 ? `\x1b[${up}A` : '') + '\r' + (column > 0 ? `\x1b[${column}C` : '') + again + '\x1b[J');
  }

  function typed(character) {
    // Half of a surrogate pair is no character: the program reads it as
    // U+FFFD, so the screen shows that.
    const text = /^[\ud800-\udfff]$/.test(character) ? '\ufffd' : character;
    const last = line.at(-1);
    const shownAs = echoOf(text);
    // A mark or joiner belongs to the character before it.
    if (last && shownAs === text && !last.control &&
        [...segmenter.segment(last.text + text)].length === 1) {
      last.text += text;
    } else {
      line.push({ text, at: shown.length, control: shownAs !== text });
    }
    show(shownAs);
  }

  function key(character) {
    switch (character) {
      case '\r':
      case '\n':
        line.push({ text: '\n' });
        handOver(lineBytes());
        line = [];
        show('\r\n');
        break;
      case '\x7f':
      case '\b':
        if (line.length > 0) eraseFrom(line.length - 1);
        break;
      case '\x15':
        if (line.length > 0) eraseFrom(0);
        break;
      case '\x04':
        handOver(lineBytes());
        line = [];
        break;
      case '\x03':
        line = [];
        ready.length = 0;
        // First the interrupt, which drops the output that waits, so that
        // the ^C shows at once.
        interrupt();
        show('^C');
        break;
      default:
        typed(character);
    }
  }

  return {
    // Keys as the terminal reports them: one key, or a pasted block, typed
    // character by character.
    type(data) {
      for (const character of data) key(character);
    },
    // The program's output, as it goes to the terminal beside the echo: only
    // its last line matters, where the cursor stands.
    wrote(bytes) {
      const newline = bytes.lastIndexOf(10);
      if (newline >= 0) {
        output.decode();
        shown = '';
        // Typed ahead of the output: what the program wrote since stands
        // between those characters and the cursor, and an erase leaves it.
        line.forEach((character) => { character.at = null; });
      }
      shown += output.decode(bytes.subarray(newline + 1), { stream: true });
    },
    // The terminal's line up to its cursor: where the program waits, the
    // line it asks with.
    get cursorLine() {
      return shown;
    },
    // Resolves to at most `size` bytes of one line; an empty array is an end
    // of input. Returns the bytes themselves where they are ready.
    read(size) {
      if (ready.length > 0) return take(size);
      return new Promise((resolve) => {
        reader = { size, resolve };
      });
    },
    // Ends a waiting read with an end of input, for a program that is stopped.
    cancel() {
      if (reader) {
        const { resolve } = reader;
        reader = null;
        resolve(new Uint8Array(0));
      }
    },
  };
}
