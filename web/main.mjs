// The page: the program in a terminal, typed at as at a console in line
// mode. The terminal shows only the program's output and the echo of the
// keys; the page's own words go to the status line beneath it.
//
// For scripts: window.terminal is the xterm.js Terminal, and the element
// #status names the mode and, once the program has ended and all its output
// is shown, says "Status N". Its data-state is "reading" while the program
// waits for a key.

import { Terminal } from './xterm/xterm.mjs';
import { createLineDiscipline } from './line_discipline.mjs';
import { chooseMode, hasJspi, moduleFile, runProgram } from './program.mjs';
import { exitWith } from './wasi.mjs';

const status = document.getElementById('status');
const restartButton = document.getElementById('again');
const terminalElement = document.getElementById('terminal');

// The terminal takes in at most this much ahead of what it has shown: the
// program waits meanwhile, so that the largest count runs in bounded memory.
const aheadLimit = 1 << 20;
// After a write, once the program has run this long (ms) since it last let
// the page handle keys and draw, it lets it again. The terminal's own work
// on a write comes on top, so the page's longest pause is longer (the page
// test prints it).
const turnLength = 20;
const interruptStatus = 130;  // as for a program ended by SIGINT

const terminal = new Terminal({
  convertEol: true,
  scrollback: 10000,
  screenReaderMode: true,
  fontFamily: 'ui-monospace, "DejaVu Sans Mono", monospace',
  fontSize: 15,
  cols: 80,
  rows: 24,
});
window.terminal = terminal;
terminal.open(terminalElement);

// As many columns as fit the page (a phone's too), at most 80; fixed from
// here on, so that the lines wrap the same for the whole run.
function fitColumns() {
  const probe = document.createElement('span');
  probe.style.font = `${terminal.options.fontSize}px ${terminal.options.fontFamily}`;
  probe.style.visibility = 'hidden';
  probe.style.position = 'absolute';
  probe.textContent = 'W'.repeat(80);
  document.body.append(probe);
  const cell = probe.getBoundingClientRect().width / 80;
  probe.remove();
  const style = getComputedStyle(terminalElement);
  const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  const columns = Math.floor((terminalElement.clientWidth - padding) / cell);
  terminal.resize(Math.max(20, Math.min(80, columns)), 24);
}

// A task of its own, sooner than setTimeout's: lets keys and drawing in.
const channel = new MessageChannel();
const turns = [];
channel.port1.onmessage = () => turns.shift()();
const nextTurn = () =>
  new Promise((resolve) => {
    turns.push(resolve);
    channel.port2.postMessage(0);
  });

const mode = chooseMode(new URLSearchParams(location.search).get('mode'));
let run = null;  // the run going on: its line discipline and state

function setStatus(text) {
  status.textContent = text;
}

function start(module) {
  terminal.reset();
  restartButton.hidden = true;
  let ahead = 0;
  let drained = null;
  let lastTurn = performance.now();
  let interrupted = false;

  const stopIfInterrupted = () => {
    lastTurn = performance.now();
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
    echo: (text) => terminal.write(text),
    interrupt: () => {
      interrupted = true;
      wake();
      discipline.cancel();
    },
  });
  run = { discipline, ended: false };

  const read = (size) => {
    if (interrupted) throw exitWith(interruptStatus);
    const chunk = discipline.read(size);
    if (!(chunk instanceof Promise)) return chunk;
    status.dataset.state = 'reading';
    return chunk.then((bytes) => {
      delete status.dataset.state;
      stopIfInterrupted();
      return bytes;
    });
  };
  const write = (bytes) => {
    if (interrupted) throw exitWith(interruptStatus);
    ahead += bytes.length;
    terminal.write(bytes, () => {
      ahead -= bytes.length;
      if (ahead <= aheadLimit) wake();
    });
    if (ahead > aheadLimit) {
      return new Promise((resolve) => {
        drained = resolve;
      }).then(stopIfInterrupted);
    }
    if (performance.now() - lastTurn > turnLength) return nextTurn().then(stopIfInterrupted);
    return undefined;
  };

  setStatus(`${mode} · läuft`);
  const thisRun = run;
  runProgram(module, mode, { read, write }).then(
    (exitStatus) => {
      thisRun.ended = true;
      delete status.dataset.state;
      // Said once the terminal has shown everything written before.
      terminal.write('', () => {
        setStatus(`${mode} · beendet · Status ${exitStatus}. Enter oder „Neu starten“ startet das Programm noch einmal.`);
        restartButton.hidden = false;
      });
    },
    (error) => {
      thisRun.ended = true;
      setStatus(`${mode} · Fehler: ${error}`);
      restartButton.hidden = false;
    },
  );
}

async function main() {
  if (typeof WebAssembly !== 'object') {
    setStatus('Dieser Browser führt kein WebAssembly aus.');
    return;
  }
  if (mode === 'jspi' && !hasJspi()) {
    setStatus('jspi · Dieser Browser hat keine JavaScript Promise Integration: ?mode=asyncify geht überall.');
    return;
  }
  setStatus(`${mode} · lädt …`);
  const response = await fetch(moduleFile(mode));
  if (!response.ok) {
    setStatus(`${mode} · ${moduleFile(mode)} fehlt (${response.status}).`);
    return;
  }
  const module = await WebAssembly.compile(await response.arrayBuffer());
  fitColumns();
  terminal.onData((data) => {
    if (!run.ended) run.discipline.type(data);
    else if (data.includes('\r')) start(module);
  });
  restartButton.addEventListener('click', () => {
    start(module);
    terminal.focus();
  });
  terminal.focus();
  start(module);
}

main().catch((error) => setStatus(`${mode} · Fehler: ${error}`));
