// A plain static file server for the built page, as an ordinary static
// host (Apache, nginx, python3 -m http.server) serves it: no special
// headers, no Cache-Control, each file with its Last-Modified, and 304 to
// an If-Modified-Since that is not older; on a free port of 127.0.0.1,
// under `prefix` and each of `copies` (other folders of the same site).
// `host` changes what it serves while it runs, as a host set up wrong or
// gone would: `types` (by extension), `missing` files, other `bodies`
// (by path in the site), the files' time (`modified`, 30 days back at
// first, as a release unpacked from its archive carries its commit's),
// `redirects` (a path to the address its 301 names), no answer at all
// (`offline`), an error for every request (`failing`: a status, as a
// proxy gives when the network is gone), or no answer for a long time
// (`hanging`), or a file's answer `late` by some ms (by path in the site);
// and `root`, the folder it serves, is a new release put up at once.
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

const day = 24 * 60 * 60 * 1000;

export async function serve(root, { prefix = '/', copies = [] } = {}) {
  const host = {
    types: {}, missing: new Set(), bodies: {}, redirects: {},
    // HTTP dates are whole seconds.
    modified: new Date(Math.floor((Date.now() - 30 * day) / 1000) * 1000),
    offline: false, failing: 0, hanging: false, late: {}, root,
  };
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
    if (host.redirects[path]) {
      response.writeHead(301, { Location: host.redirects[path] });
      response.end();
      return;
    }
    const folder = [prefix, ...copies].find((start) => path.startsWith(start));
    const file = folder ? (path.slice(folder.length) || 'index.html') : null;
    const extension = extname(file ?? '');
    const type = host.types[extension] ?? types[extension] ?? 'application/octet-stream';
    try {
      if (file === null || host.missing.has(file)) throw new Error('not here');
      const body = host.bodies[file] ?? await readFile(join(host.root, file.endsWith('/') ? file + 'index.html' : file));
      if (host.late[file]) await new Promise((resolve) => setTimeout(resolve, host.late[file]));
      const since = Date.parse(request.headers['if-modified-since'] ?? '');
      if (since >= host.modified.getTime()) {
        response.writeHead(304, { 'Last-Modified': host.modified.toUTCString() });
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': type, 'Last-Modified': host.modified.toUTCString() });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { url: `${origin}${prefix}`, origin, host, close: () => { server.closeAllConnections(); server.close(); } };
}
