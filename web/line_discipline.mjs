// A console in line mode between the keys typed into the terminal and the
// program's standard input, as a Linux terminal gives it: each key is echoed
// as it comes; Backspace and Ctrl-U edit the line; Enter hands the line over
// with its line feed; Ctrl-D hands over what is typed so far, and on an empty
// line is one end of input; Ctrl-C shows ^C and interrupts the program. A
// read takes at most one line, and waits while none is ready.

const encoder = new TextEncoder();

// The echo of a typed character: control characters show as ^X, as a Linux
// terminal shows them, and every other character as itself.
function echoOf(character) {
  const code = character.codePointAt(0);
  if (code < 0x20 && character !== '\t') return '^' + String.fromCharCode(code + 64);
  if (code === 0x7f) return '^?';
  return character;
}

export function createLineDiscipline({ echo, interrupt }) {
  let line = [];  // the characters typed since the last hand-over
  const ready = [];  // byte chunks ready for reads; an empty one is an end of input
  let reader = null;  // a read waiting for a chunk: { size, resolve }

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
    return encoder.encode(line.join(''));
  }

  function erase(character) {
    const width = echoOf(character) === character ? 1 : 2;
    echo('\b \b'.repeat(width));
  }

  function key(character) {
    switch (character) {
      case '\r':
      case '\n':
        line.push('\n');
        handOver(lineBytes());
        line = [];
        echo('\r\n');
        break;
      case '\x7f':
      case '\b':
        if (line.length > 0) erase(line.pop());
        break;
      case '\x15':
        while (line.length > 0) erase(line.pop());
        break;
      case '\x04':
        handOver(lineBytes());
        line = [];
        break;
      case '\x03':
        line = [];
        ready.length = 0;
        echo('^C');
        interrupt();
        break;
      default:
        line.push(character);
        echo(echoOf(character));
    }
  }

  return {
    // Keys as the terminal reports them: one key, or a pasted block, typed
    // character by character.
    type(data) {
      for (const character of data) key(character);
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
