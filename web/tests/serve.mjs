// A plain static file server for the built page, with no special headers,
// as any static host serves it; on a free port of 127.0.0.1, under `prefix`.
// `host` changes what it serves while it runs, as a host set up wrong or
// gone would: `types` (by extension), `missing` files, other `bodies`
// (by path in the site), no answer at all (`offline`), an error for every
// request (`failing`: a status, as a proxy gives when the network is gone),
// or no answer for a long time (`hanging`).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.mjs': 'text/javascript',
  '.js': 'text/javascript',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

export async function serve(root, { prefix = '/' } = {}) {
  const host = { types: {}, missing: new Set(), bodies: {}, offline: false, failing: 0, hanging: false };
  const server = createServer(async (request, response) => {
    if (host.offline) {
      request.socket.destroy();
      return;
    }
    if (host.hanging) return;
    if (host.failing) {
      response.writeHead(host.failing);
      response.end();
      return;
    }
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://page/').pathname));
    const file = path.startsWith(prefix) ? (path.slice(prefix.length) || 'index.html') : null;
    const extension = extname(file ?? '');
    const type = host.types[extension] ?? types[extension] ?? 'application/octet-stream';
    try {
      if (file === null || host.missing.has(file)) throw new Error('not here');
      const body = host.bodies[file] ?? await readFile(join(root, file.endsWith('/') ? file + 'index.html' : file));
      response.writeHead(200, { 'Content-Type': type });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}${prefix}`;
  return { url, host, close: () => { server.closeAllConnections(); server.close(); } };
}
