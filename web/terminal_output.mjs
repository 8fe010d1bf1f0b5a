// What goes to the terminal: the program's output and the echo, in the
// order they come, given to the terminal only a little ahead of what it
// has shown, the rest waiting here. A console drops the output that waits
// when Ctrl-C comes (a terminal's INTR flushes its output queue), and so
// does dropWaiting: the end and a ^C then show at once, behind the little
// the terminal already has, however much the program had written.
//
// The terminal is xterm.js's, or anything with its write(data, callback),
// whose callback runs once the data is shown.

export function createTerminalOutput(terminal, { aheadOfTerminal = 8 << 10 } = {}) {
  let waiting = [];  // { data, then }: not yet given to the terminal
  let given = 0;  // bytes the terminal has and has not shown yet

  function feed() {
    while (waiting.length > 0 && given < aheadOfTerminal) {
      const { data, then } = waiting.shift();
      given += data.length;
      terminal.write(data, () => {
        given -= data.length;
        then?.();
        feed();
      });
    }
  }

  return {
    // Shows `data` (text or bytes) after all that came before; `then` runs
    // once it is shown, or dropped.
    write(data, then = null) {
      waiting.push({ data, then });
      feed();
    },
    // Runs `then` once all that came before is shown, or dropped.
    whenShown(then) {
      waiting.push({ data: '', then });
      feed();
    },
    // Drops what waits here, as a console drops its output at Ctrl-C; what
    // waited to know when it was shown knows now, but for whenShown, which
    // still follows what the terminal has.
    dropWaiting() {
      const dropped = waiting;
      waiting = [];
      for (const { data, then } of dropped) {
        if (data.length > 0) then?.();
        else waiting.push({ data, then });
      }
      feed();
    },
  };
}
