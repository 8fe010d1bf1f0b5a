// usage: node --no-warnings tools/run-wasi.mjs PROGRAM.wasm [ARGUMENTS...]
//
// Runs a WASI program with Node.js's own WASI, on this process's standard
// streams, and ends with its exit status.
import { readFile } from 'node:fs/promises';
import { argv, exit } from 'node:process';
import { WASI } from 'node:wasi';

const wasi = new WASI({ version: 'preview1', args: argv.slice(2), env: {}, returnOnExit: true });
const program = await WebAssembly.compile(await readFile(argv[2]));
const instance = await WebAssembly.instantiate(program, wasi.getImportObject());
exit(wasi.start(instance));
