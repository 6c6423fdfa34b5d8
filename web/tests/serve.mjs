// A static file server on 127.0.0.1 for the browser tests: `node serve.mjs PORTFILE
// /prefix=DIR...` serves each DIR under its prefix on a free port, which it writes to PORTFILE
// once it listens. Nothing outside the given folders is served.
import { createServer } from 'node:http';
import { createReadStream, statSync, writeFileSync } from 'node:fs';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.ogg': 'audio/ogg',
  '.wav': 'audio/wav',
  '.txt': 'text/plain; charset=utf-8',
};

const [portFile, ...mountArgs] = process.argv.slice(2);
if (!portFile || mountArgs.length === 0) {
  console.error('usage: node serve.mjs PORTFILE /prefix=DIR...');
  process.exit(2);
}
const mounts = mountArgs.map((m) => {
  const eq = m.indexOf('=');
  const prefix = m.slice(0, eq).replace(/\/?$/, '/');
  return { prefix, root: resolve(m.slice(eq + 1)) };
});

function fileFor(urlPath) {
  for (const { prefix, root } of mounts) {
    if (!urlPath.startsWith(prefix)) continue;
    const rest = normalize(urlPath.slice(prefix.length)).replace(/^(\.\.(\/|\\|$))+/, '');
    let file = join(root, rest);
    if (file !== root && !file.startsWith(root + sep)) return null;
    try {
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      if (statSync(file).isFile()) return file;
    } catch {
      return null;
    }
  }
  return null;
}

const server = createServer((req, res) => {
  let path;
  try {
    path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  const file = req.method === 'GET' || req.method === 'HEAD' ? fileFor(path) : null;
  if (!file) {
    res.writeHead(req.method === 'GET' || req.method === 'HEAD' ? 404 : 405, { 'Content-Type': 'text/plain' });
    res.end('not found\n');
    return;
  }
  res.writeHead(200, {
    'Content-Type': TYPES[extname(file).toLowerCase()] ?? 'application/octet-stream',
    'Content-Length': statSync(file).size,
    'Cache-Control': 'no-store',
  });
  if (req.method === 'HEAD') res.end();
  else createReadStream(file).pipe(res);
});

server.listen(0, '127.0.0.1', () => {
  writeFileSync(portFile, String(server.address().port));
});
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => server.close(() => process.exit(0)));
