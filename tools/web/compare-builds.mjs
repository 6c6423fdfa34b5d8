// Loads two builds of the page in turn in headless Chromium and compares what a player waits
// for: the first frame on screen, and the browser's time in the game's frame callback once the
// gameplay screen is up (engine step and WebGL calls; the GPU work of swiftshader runs apart).
//   node tools/web/compare-builds.mjs DIR_A DIR_B [LOADS]
// Needs playwright-core from web/tests (web/tests/run.sh installs it) and Chromium.
import { createServer } from 'node:http';
import { readFileSync, statSync } from 'node:fs';
import { extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const { chromium } = await import(join(here, '../../web/tests/node_modules/playwright-core/index.mjs'));

const [dirA, dirB, loadsArg] = process.argv.slice(2);
if (!dirA || !dirB) {
  console.error('usage: node tools/web/compare-builds.mjs DIR_A DIR_B [LOADS]');
  process.exit(2);
}
const LOADS = Number(loadsArg || 5);
const FRAMES = 240;
const dirs = { a: resolve(dirA), b: resolve(dirB) };
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

const server = createServer((req, res) => {
  const [, which, ...rest] = new URL(req.url, 'http://x').pathname.split('/');
  const path = join(dirs[which] ?? '/nonexistent', rest.join('/') || 'index.html');
  try {
    statSync(path);
    res.writeHead(200, { 'content-type': TYPES[extname(path)] ?? 'application/octet-stream' });
    res.end(readFileSync(path));
  } catch {
    res.writeHead(404);
    res.end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}`;

// Installed before the page's scripts: times every animation-frame callback, and marks the
// first one that drew.
function timer() {
  const t = (window.__crease = { callbacks: [], firstDraw: null });
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (fn) => raf((now) => {
    const start = performance.now();
    fn(now);
    t.callbacks.push(performance.now() - start);
  });
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const ctx = getContext.apply(this, args);
    if (ctx && /webgl/.test(args[0]) && !ctx.__timed) {
      ctx.__timed = true;
      for (const name of ['drawArrays', 'drawElements']) {
        const draw = ctx[name];
        ctx[name] = function (...a) {
          if (t.firstDraw === null) t.firstDraw = performance.now();
          return draw.apply(this, a);
        };
      }
    }
    return ctx;
  };
}

const browser = await chromium.launch({
  executablePath: process.env.CREASE_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--no-first-run', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
async function loadOnce(which) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.addInitScript(timer);
  await page.goto(`${base}/${which}/index.html`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.__crease.firstDraw !== null, null, { timeout: 20000 });
  // The launch scene hands over to the gameplay screen after 2.4 s.
  await page.waitForTimeout(4000);
  const from = await page.evaluate(() => window.__crease.callbacks.length);
  await page.waitForFunction((n) => window.__crease.callbacks.length >= n, from + FRAMES, { timeout: 60000, polling: 100 });
  const result = await page.evaluate((n) => {
    const c = window.__crease.callbacks.slice(n[0], n[0] + n[1]);
    return { firstDraw: window.__crease.firstDraw, frameMean: c.reduce((a, b) => a + b, 0) / c.length };
  }, [from, FRAMES]);
  await context.close();
  return result;
}

const runs = { a: [], b: [] };
for (let i = 0; i < LOADS; i++) for (const which of ['a', 'b']) runs[which].push(await loadOnce(which));
await browser.close();
server.close();

const median = (xs) => { const v = [...xs].sort((x, y) => x - y); const m = v.length >> 1; return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2; };
const size = (dir, f) => statSync(join(dir, f)).size;
console.log(`| | ${dirA} | ${dirB} | B / A |`);
console.log('|---|---|---|---|');
for (const f of ['index.wasm', 'index.js'])
  console.log(`| ${f} bytes | ${size(dirs.a, f)} | ${size(dirs.b, f)} | ${(size(dirs.b, f) / size(dirs.a, f)).toFixed(2)} |`);
for (const [key, what] of [['firstDraw', 'first draw, ms from navigation'], ['frameMean', `frame callback, mean ms over ${FRAMES} gameplay frames`]]) {
  const a = median(runs.a.map((r) => r[key])), b = median(runs.b.map((r) => r[key]));
  console.log(`| ${what} (median of ${LOADS}) | ${a.toFixed(2)} | ${b.toFixed(2)} | ${(b / a).toFixed(2)} |`);
}
