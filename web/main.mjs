// The page: the program in a terminal, typed at as at a console in line
// mode. The terminal shows only the program's output and the echo of the
// keys; the page's own words go to the status line beneath it.
//
// For scripts: window.terminal is the xterm.js Terminal, and the element
// #status names the mode in its data-mode (#mode shows it, outside the
// status that a screen reader reads out) and, once the program has
// ended and all its output is shown, says "Status N". Its data-state is
// "loading" until the module is compiled, "running", "reading" while the
// program waits for a key, "ended", or "error" when the page cannot run it.

import { Terminal } from './xterm/xterm.mjs';
import { FitAddon } from './xterm/addon-fit.mjs';
import { createLineDiscipline, usualWidth } from './line_discipline.mjs';
import { chooseMode, hasJspi, moduleFile, runProgram } from './program.mjs';
import { copyAsWritten, forwardTextWithoutKeys, leaveBrowserKeysToBrowser, scrollBySwipe } from './terminal_input.mjs';
import { createTerminalOutput } from './terminal_output.mjs';
import { createTranscript } from './transcript.mjs';
import { exitWith } from './wasi.mjs';

const status = document.getElementById('status');
const modeWord = document.getElementById('mode');
const stopButton = document.getElementById('stop');
const restartButton = document.getElementById('again');
const saveButton = document.getElementById('save');
const printout = document.getElementById('printout');
const terminalElement = document.getElementById('terminal');

// At most this much output waits to be shown: the program waits meanwhile,
// so that the largest count runs in bounded memory, and the page handles
// keys and draws while it waits. Small, since a key's echo queues behind
// it: on a slow phone 1 MiB took seconds to show, 64 KiB a tenth of one.
// Of it the terminal itself has only a few KiB (terminal_output.mjs), so
// that a ^C, which drops the rest, and the end show at once.
const aheadLimit = 64 << 10;
// Past this much output since the program last waited for a key, the
// terminal's screen-reader view goes off until the program waits again: it
// measures its rows on every redraw, which takes a slow device's page most
// of its time, and past 20 rows it would only say that there is too much to
// read out. Once the program waits, the view is on again with every row.
const quietAfter = 8 << 10;
// The terminal parses each write whole before it draws or lets a key in, so
// a program's large write goes to it in pieces of this size: no task of the
// page then takes long.
const pieceSize = 2048;
const interruptStatus = 130;  // as for a program ended by SIGINT
// The program's last words before its final wait for a key (src/dialogue.h;
// the page's tests take them from tests/texts.txt and see that this holds).
const farewell = 'Und tschuess ...';

const words = {
  running: 'Das Programm läuft.',
  answer: 'Das Programm wartet auf Ihre Antwort: eine Eingabe und Enter.',
  lastKey: 'Das Programm hat sich verabschiedet und wartet noch auf eine Taste: Enter beendet es.',
  question: (line) => `Es fragt: „${line}“`,
  ended: (exitStatus) => (exitStatus === interruptStatus
    ? `Das Programm wurde abgebrochen (Status ${exitStatus}).`
    : `Das Programm ist beendet (Status ${exitStatus}).`) + ' Enter oder „Neu starten“ startet es noch einmal.',
};

Terminal.strings.promptLabel = 'Eingabe für das Programm';
Terminal.strings.tooMuchOutput = 'Zu viel Ausgabe zum Vorlesen: lesen Sie die Zeilen einzeln.';

// The font follows the terminal's width: 15 px as a rule, larger on a large
// screen (up to 28 px, where about 100 columns still fit), so that a
// projector's rows are read from the back of a room, and smaller on the
// smallest phones, so that 36 columns fit and no row of the tables wraps.
const fontFamily = 'ui-monospace, "DejaVu Sans Mono", monospace';
const fonts = { usual: 15, largest: 28, smallest: 8, columns: 36, wideColumns: 100 };
const glyphWidth = (() => {
  const context = document.createElement('canvas').getContext('2d');
  context.font = `100px ${fontFamily}`;
  return context.measureText('W'.repeat(32)).width / 32 / 100;
})();
// The room that the fit addon leaves beside the columns for the scrollbar.
const scrollbarWidth = 14;
function fontSizeFor(width) {
  // In quarter pixels, and with a tenth of a column to spare for rounding.
  const fitting = (columns) => Math.floor((4 * (width - scrollbarWidth)) / ((columns + 0.1) * glyphWidth)) / 4;
  const size = Math.min(fonts.largest, Math.max(fonts.usual, fitting(fonts.wideColumns)));
  return Math.max(fonts.smallest, Math.min(size, fitting(fonts.columns)));
}

const terminal = new Terminal({
  convertEol: true,
  scrollback: 10000,
  // The question waits on the cursor's line: it wraps, as every line does,
  // when the terminal gets narrower.
  reflowCursorLine: true,
  screenReaderMode: true,
  fontFamily,
  fontSize: fonts.usual,
});
window.terminal = terminal;
const output = createTerminalOutput(terminal);
// The cells the terminal gives a character, by its own measure (which it
// keeps to itself), so that an erased character takes its cells with it.
const unicode = terminal._core?.unicodeService;
const cellsOf = unicode ? (text) => unicode.getStringCellWidth(text) : usualWidth;
const fit = new FitAddon();
terminal.loadAddon(fit);
terminal.open(terminalElement);
leaveBrowserKeysToBrowser(terminal);
copyAsWritten(terminal);
forwardTextWithoutKeys(terminal);
scrollBySwipe(terminal, terminalElement);

// The font for the box's width and as many columns and rows as the box
// then holds, whenever it changes (a phone turned, a narrower window), once
// a frame at most.
function fitTerminal() {
  const style = getComputedStyle(terminalElement);
  const width = Math.floor(terminalElement.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight));
  const size = fontSizeFor(width);
  if (size !== terminal.options.fontSize) terminal.options.fontSize = size;
  fit.fit();
}
let fitting = false;
new ResizeObserver(() => {
  if (fitting) return;
  fitting = true;
  requestAnimationFrame(() => {
    fitting = false;
    fitTerminal();
  });
}).observe(terminalElement);


const mode = chooseMode(new URLSearchParams(location.search).get('mode'));
status.dataset.mode = mode;
modeWord.textContent = mode;
let run = null;  // the run going on: its line discipline and state

// `heard` goes with the words that a screen reader reads out, unseen.
function setStatus(state, text, heard = '') {
  status.dataset.state = state;
  status.textContent = text;
  if (heard) {
    const unseen = document.createElement('span');
    unseen.className = 'heard';
    unseen.textContent = ` ${heard}`;
    status.append(unseen);
  }
}

// The screen-reader view on again, once the terminal has shown what it was
// given: the rows as they stand then are what a screen reader walks through.
function speakAgain() {
  if (terminal.options.screenReaderMode) return;
  output.whenShown(() => {
    terminal.options.screenReaderMode = true;
  });
}

function start(module) {
  terminal.reset();
  restartButton.hidden = true;
  stopButton.hidden = false;
  stopButton.disabled = false;
  saveButton.disabled = false;
  let ahead = 0;
  let drained = null;
  let interrupted = false;
  let sinceRead = 0;  // bytes written since the program last waited for a key

  // Keys come only while the program waits, in a read or for the terminal:
  // it meets an interrupt where that wait ends.
  const stopIfInterrupted = () => {
    if (interrupted) throw exitWith(interruptStatus);
  };
  const wake = () => {
    if (drained) {
      const resolve = drained;
      drained = null;
      resolve();
    }
  };
  const discipline = createLineDiscipline({
    echo: (text) => output.write(text),
    columns: () => terminal.cols,
    width: cellsOf,
    interrupt: () => {
      interrupted = true;
      output.dropWaiting();
      wake();
      discipline.cancel();
    },
  });
  run = { discipline, ended: false, transcript: createTranscript() };
  const thisRun = run;

  const read = (size) => {
    const chunk = discipline.read(size);
    if (!(chunk instanceof Promise)) return chunk;
    sinceRead = 0;
    const quiet = !terminal.options.screenReaderMode;
    speakAgain();
    // Said once the terminal shows what the program wrote before it waits.
    let waiting = true;
    const asking = discipline.cursorLine;
    const word = asking.endsWith(farewell) ? words.lastKey : words.answer;
    // After long tables the terminal's view was off, and read out none of
    // them, nor the question: the status says it.
    const question = quiet ? words.question(asking.trim()) : '';
    output.whenShown(() => {
      if (waiting && !thisRun.ended) setStatus('reading', word, question);
    });
    return chunk.then((bytes) => {
      waiting = false;
      setStatus('running', words.running);
      stopIfInterrupted();
      return bytes;
    });
  };
  const write = (bytes) => {
    thisRun.transcript.add(bytes);
    discipline.wrote(bytes);
    sinceRead += bytes.length;
    if (sinceRead > quietAfter && terminal.options.screenReaderMode) terminal.options.screenReaderMode = false;
    ahead += bytes.length;
    for (let at = 0; at < bytes.length; at += pieceSize) {
      const piece = bytes.subarray(at, at + pieceSize);
      output.write(piece, () => {
        ahead -= piece.length;
        if (ahead <= aheadLimit) wake();
      });
    }
    if (ahead > aheadLimit) {
      return new Promise((resolve) => {
        drained = resolve;
      }).then(stopIfInterrupted);
    }
    return undefined;
  };

  setStatus('running', words.running);
  const end = (state, text) => {
    thisRun.ended = true;
    // "Abbrechen" pressed (or tapped, where the browser gives a button no
    // focus): the focus goes on to "Neu starten", where Enter restarts, not
    // to the page's body, where no key does anything.
    const focusLost = document.activeElement === stopButton || document.activeElement === document.body;
    stopButton.hidden = true;
    restartButton.hidden = false;
    if (focusLost) restartButton.focus();
    speakAgain();
    setStatus(state, text);
  };
  runProgram(module, mode, { read, write }).then(
    // Said once the terminal has shown everything written before.
    (exitStatus) => output.whenShown(() => end('ended', words.ended(exitStatus))),
    (error) => end('error', `Das Programm ist mit einem Fehler stehen geblieben: ${error}`),
  );
}

// The module's bytes, or null once the status says why there are none.
async function loadModule() {
  const file = moduleFile(mode);
  let response;
  try {
    response = await fetch(file);
  } catch (error) {
    setStatus('error', `Das Programm (${file}) ließ sich nicht laden: ${error.message}. Ist das Netz da?`);
    return null;
  }
  if (!response.ok) {
    setStatus('error', `Das Programm ${file} fehlt auf dem Server (${response.status}): die Seite ist dort ` +
      'unvollständig oder wird gerade erneuert. Laden Sie sie in einer Weile neu; fehlt es dann noch, laden Sie ' +
      'den ganzen Ordner der Seite hoch.');
    return null;
  }
  try {
    return await WebAssembly.compile(await response.arrayBuffer());
  } catch (error) {
    setStatus('error', `${file} ist kein WebAssembly-Modul (der Server sandte „${response.headers.get('Content-Type')}“): ` +
      'laden Sie die Datei neu hoch.');
    return null;
  }
}

async function main() {
  // Opened from disk: host_check.js says what to do instead.
  if (location.protocol === 'file:') return;
  if (typeof WebAssembly !== 'object') {
    setStatus('error', 'Dieser Browser führt kein WebAssembly aus.');
    return;
  }
  if (mode === 'jspi' && !hasJspi()) {
    setStatus('error', 'Dieser Browser hat keine JavaScript Promise Integration: ?mode=asyncify geht überall.');
    return;
  }
  // Kept for the times without network; the page works without it too.
  // A browser keeps a page only where it came over https or from this very
  // machine: elsewhere the page says so, beside the keys, not in the status.
  if (window.isSecureContext) navigator.serviceWorker?.register('service-worker.js').catch(() => {});
  else {
    document.getElementById('not-kept').hidden = false;
    // No worker asks the host for a new release here, and the browser may
    // keep this page for days without asking: asked now, so that the next
    // visit gets the host's page (and with it that release's files whole).
    fetch(location.href, { cache: 'no-cache' }).catch(() => {});
  }
  setStatus('loading', 'Das Programm lädt …');
  const module = await loadModule();
  if (module === null) return;
  terminal.onData((data) => {
    if (!run.ended) run.discipline.type(data);
    else if (data.includes('\r')) start(module);
  });
  stopButton.addEventListener('click', () => run.discipline.type('\x03'));
  saveButton.addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(run.transcript.blob());
    // Past what is kept, the file holds the start, and says so by its name.
    link.download = run.transcript.cut ? 'ausgabe-anfang.txt' : 'ausgabe.txt';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    // The program goes on: the keys are its again.
    terminal.focus();
  });
  // The printout is written when the browser prints, not as the program
  // writes, which it would slow.
  window.addEventListener('beforeprint', () => {
    printout.textContent = run.transcript.text();
  });
  restartButton.addEventListener('click', () => {
    start(module);
    terminal.focus();
  });
  fitTerminal();
  terminal.focus();
  start(module);
}

main().catch((error) => setStatus('error', `Die Seite ist mit einem Fehler stehen geblieben: ${error}`));
