// Runs the program's WebAssembly module to its end, with its standard input
// from `read(size)` and its output to `write(bytes)` (see wasi.mjs), and
// resolves to its exit status. The module blocks in fd_read and fd_write
// while the page goes on: through JavaScript Promise Integration where the
// browser has it, otherwise through the asyncify copy of the module, whose
// stack unwinds at such a call and is wound up again once the answer is in.

import { createWasi } from './wasi.mjs';

const modes = ['jspi', 'asyncify'];

export function hasJspi() {
  return typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
}

// The mode asked for in the address, or the best the browser has.
export function chooseMode(asked) {
  if (modes.includes(asked)) return asked;
  return hasJspi() ? 'jspi' : 'asyncify';
}

export function moduleFile(mode) {
  return mode === 'jspi' ? 'wertetabelle.wasm' : 'wertetabelle-asyncify.wasm';
}

function statusOf(error) {
  if (error !== null && typeof error === 'object' && 'exitStatus' in error) return error.exitStatus;
  throw error;
}

async function runWithJspi(module, read, write) {
  let instance = null;
  const wasi = createWasi({ memory: () => instance.exports.memory, read, write });
  const imports = {
    ...wasi,
    fd_read: new WebAssembly.Suspending(wasi.fd_read),
    fd_write: new WebAssembly.Suspending(wasi.fd_write),
  };
  instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports });
  try {
    await WebAssembly.promising(instance.exports._start)();
    return 0;
  } catch (error) {
    return statusOf(error);
  }
}

// The states that asyncify_get_state reports.
const unwinding = 1;
const rewinding = 2;
// Room for the unwound stack: the program's calls are few and shallow.
const stackRoom = 64 * 1024;

async function runWithAsyncify(module, read, write) {
  let instance = null;
  let stack = 0;  // where the unwound stack is kept, in a page of its own
  let pending = null;  // the promise that an unwound call waits for
  let answer = 0;  // its result, for the call when it is wound up again

  const suspending = (call) => (...args) => {
    const exports = instance.exports;
    if (exports.asyncify_get_state() === rewinding) {
      exports.asyncify_stop_rewind();
      return answer;
    }
    const result = call(...args);
    if (!(result instanceof Promise)) return result;
    new Int32Array(exports.memory.buffer, stack, 2).set([stack + 8, stack + stackRoom]);
    exports.asyncify_start_unwind(stack);
    pending = result;
    return 0;
  };

  const wasi = createWasi({ memory: () => instance.exports.memory, read, write });
  const imports = { ...wasi, fd_read: suspending(wasi.fd_read), fd_write: suspending(wasi.fd_write) };
  instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: imports });
  const exports = instance.exports;
  stack = exports.memory.grow(stackRoom / 65536) * 65536;
  try {
    exports._start();
    while (exports.asyncify_get_state() === unwinding) {
      exports.asyncify_stop_unwind();
      answer = await pending;
      exports.asyncify_start_rewind(stack);
      exports._start();
    }
    return 0;
  } catch (error) {
    return statusOf(error);
  }
}

export function runProgram(module, mode, { read, write }) {
  return mode === 'jspi' ? runWithJspi(module, read, write) : runWithAsyncify(module, read, write);
}
