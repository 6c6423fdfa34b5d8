// The shipped build's size and the start-up times of both builds in headless Chromium:
// `node measure.mjs SHIP_DIR` (through `web/tests/run.sh --measure`, which serves the builds).
// Prints Markdown tables and exits 1 when a target is missed. CREASE_MEASURE_LOADS sets how many
// loads of each page (7 unless set). With CREASE_WEB_BASE_BUILT=1 (run.sh sets it for
// CREASE_WEB_BASE_BUILD) another shipped build, served at /base/, takes its turn between the peer
// and the shipped build, so that both builds are measured in the same run.
import { existsSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { spawnSync } from 'node:child_process';
import { openBrowser, saveText } from './lib/browser.mjs';
import { shippedFiles } from './lib/shipped.mjs';

const LOADS = Number(process.env.CREASE_MEASURE_LOADS || 7);
const MB = 1e6;
// Everything a first visit downloads, gzip -9; the first frame against the peer's in the same
// run, as the median of the loads' paired differences (each shipped load against the peer's load
// just before it, so that a change of the machine's load hits both alike).
const TARGETS = { gzip: 1 * MB, firstFrameOverPeerMs: 150 };

// Marks taken inside the page, in milliseconds since navigation began: the first WebGL draw
// call, the next animation frame after it (that frame is on screen by then), the page's loading
// message hidden, the hook's first counted frame and the first state line that shows "LEVEL 1"
// (these two in the test build only).
function marker() {
  const marks = (window.__creaseMarks = { firstDraw: null, firstFrame: null, loadingHidden: null, hookFrame: null, level1: null });
  // The page's loading message goes away once the game has started.
  const watchLoading = () => {
    const loading = document.getElementById('loading');
    if (!loading) return;
    const seen = () => {
      if (marks.loadingHidden === null && loading.hidden) marks.loadingHidden = performance.now();
    };
    new MutationObserver(seen).observe(loading, { attributes: true });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', watchLoading);
  else watchLoading();
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const ctx = getContext.call(this, type, ...rest);
    if (ctx && /webgl/.test(type) && !ctx.__creaseMarked) {
      ctx.__creaseMarked = true;
      for (const name of ['drawArrays', 'drawElements']) {
        const draw = ctx[name];
        ctx[name] = function (...args) {
          if (marks.firstDraw === null) {
            marks.firstDraw = performance.now();
            requestAnimationFrame(() => { marks.firstFrame = performance.now(); });
          }
          return draw.apply(this, args);
        };
      }
    }
    return ctx;
  };
  const poll = setInterval(() => {
    const hook = window.creaseDebug;
    if (!hook) return;
    if (marks.hookFrame === null && hook.frames() > 0) marks.hookFrame = performance.now();
    const state = JSON.parse(hook.state());
    const shown = (state.objects || []).some((o) =>
      (o.components || []).some((c) => c.type === 'Text' && c.visible && c.text === 'LEVEL 1'));
    if (shown) {
      marks.level1 = performance.now();
      clearInterval(poll);
    }
  }, 20);
}

// The size of `gzip -9 -c FILE`, the figure the size targets are stated in, and of the brotli
// copy a web host serves (`brotli -q 11`, as tools/web/build.sh makes it).
function compressed(path, tool, args) {
  const run = spawnSync(tool, [...args, path], { maxBuffer: 1 << 30 });
  if (run.status !== 0) throw new Error(`${tool} failed on ${path}: ${run.stderr}`);
  return run.stdout.length;
}
const gzipped = (path) => compressed(path, 'gzip', ['-9', '-c']);
const brotlied = (path) => compressed(path, 'brotli', ['-q', '11', '-c']);

const median = (xs) => {
  const v = xs.filter((x) => typeof x === 'number').sort((a, b) => a - b);
  if (v.length === 0) return null;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const ms = (x) => (x === null ? 'n/a' : `${Math.round(x)} ms`);
const mb = (x) => `${(x / MB).toFixed(2)} MB`;

// Paths under the server's root that the loads fetched.
const fetched = new Set();

async function loadOnce(page, waitForLevel1) {
  const b = await openBrowser();
  b.page.on('response', (r) => fetched.add(new URL(r.url()).pathname));
  try {
    await b.page.addInitScript(marker);
    await b.page.goto(b.url(page), { waitUntil: 'load' });
    const done = waitForLevel1 ? 'window.__creaseMarks.level1 !== null' : 'window.__creaseMarks.firstFrame !== null';
    await b.page.waitForFunction(done, null, { timeout: 20000, polling: 50 });
    return await b.page.evaluate(() => ({
      ...window.__creaseMarks,
      loadEvent: performance.getEntriesByType('navigation')[0]?.loadEventEnd ?? null,
    }));
  } finally {
    await b.close();
  }
}

// Loads take turns, so that a change of the machine's load hits the peer and both builds alike.
const testBuilt = process.env.CREASE_WEB_TEST_BUILT === '1';
const baseBuilt = process.env.CREASE_WEB_BASE_BUILT === '1';
const blank = [], base = [], ship = [], test = [];
for (let i = 0; i < LOADS; i++) {
  blank.push(await loadOnce('blank/index.html', false));
  if (baseBuilt) base.push(await loadOnce('base/index.html', false));
  ship.push(await loadOnce(process.env.CREASE_WEB_SHIP_PAGE, false));
  if (testBuilt) test.push(await loadOnce(process.env.CREASE_WEB_TEST_PAGE, true));
}

const shipDir = process.argv[2];
// What the page fetched from the shipped build counts too, wherever it lies.
const paths = new Set(shippedFiles(shipDir));
for (const p of fetched)
  if (p.startsWith('/ship/') && existsSync(join(shipDir, p.slice(6)))) paths.add(join(shipDir, p.slice(6)));
const files = [...paths].map((path) => {
  const bytes = readFileSync(path);
  return { file: relative(shipDir, path), raw: bytes.length, gzip: gzipped(path), brotli: brotlied(path) };
});
const total = files.reduce((t, f) => ({ raw: t.raw + f.raw, gzip: t.gzip + f.gzip, brotli: t.brotli + f.brotli }), { raw: 0, gzip: 0, brotli: 0 });

console.log(`\nShipped build (${shipDir}), 1 MB = 10^6 bytes:\n`);
console.log('| file | bytes | gzip -9 | brotli -q 11 |');
console.log('|---|---|---|---|');
for (const f of files.sort((a, b) => b.raw - a.raw)) console.log(`| ${f.file} | ${f.raw} | ${f.gzip} | ${f.brotli} |`);
console.log(`| total | ${total.raw} (${mb(total.raw)}) | ${total.gzip} (${mb(total.gzip)}) | ${total.brotli} (${mb(total.brotli)}) |`);

const row = (what, runs, key) => `| ${what} | ${ms(median(runs.map((r) => r[key])))} | ${runs.map((r) => ms(r[key])).join(', ')} |`;
// Paired: load i of `runs` against load i of `base`, each difference from the same turn.
const pairs = (runs, key, base, baseKey) =>
  runs.map((r, i) => (typeof r[key] === 'number' && typeof base[i]?.[baseKey] === 'number' ? r[key] - base[i][baseKey] : null));
const pairedRow = (what, diffs) => `| ${what} | ${ms(median(diffs))} | ${diffs.map(ms).join(', ')} |`;
console.log(`\nStart-up in headless Chromium (swiftshader WebGL, 390 × 844 at 2×, served from 127.0.0.1), ${LOADS} loads each, fresh profile each, ms from navigation:\n`);
console.log('| moment | median | loads |');
console.log('|---|---|---|');
console.log(row('peer, a page drawing one WebGL triangle: first frame on screen', blank, 'firstFrame'));
if (baseBuilt) console.log(row(`other build (${process.env.CREASE_WEB_BASE_BUILD}): first frame on screen`, base, 'firstFrame'));
console.log(row('shipped: load event', ship, 'loadEvent'));
console.log(row('shipped: loading message hidden', ship, 'loadingHidden'));
console.log(row('shipped: first frame on screen', ship, 'firstFrame'));
if (testBuilt) {
  console.log(row('test build: first frame on screen', test, 'firstFrame'));
  console.log(row('test build: frames() > 0 first seen', test, 'hookFrame'));
  console.log(row('test build: "LEVEL 1" shown', test, 'level1'));
}
const overPeer = pairs(ship, 'firstFrame', blank, 'firstFrame');
console.log('\nPaired, each load against the peer\'s load of the same turn (ms):\n');
console.log('| difference | median | loads |');
console.log('|---|---|---|');
if (baseBuilt) console.log(pairedRow('other build first frame − peer first frame', pairs(base, 'firstFrame', blank, 'firstFrame')));
console.log(pairedRow('shipped first frame − peer first frame', overPeer));
if (testBuilt) {
  console.log(pairedRow('test build first frame − peer first frame', pairs(test, 'firstFrame', blank, 'firstFrame')));
  console.log(pairedRow('test build: "LEVEL 1" shown − its own first frame (the launch bar: 2.4 s)', pairs(test, 'level1', test, 'firstFrame')));
}

const firstFrameOver = median(overPeer);
const checks = [
  ['everything a first visit downloads, gzip -9', total.gzip <= TARGETS.gzip, `${mb(total.gzip)} of at most ${mb(TARGETS.gzip)}`],
  ['first frame, shipped, over the peer\'s', firstFrameOver !== null && firstFrameOver <= TARGETS.firstFrameOverPeerMs,
    `median paired difference ${ms(firstFrameOver)} of at most ${TARGETS.firstFrameOverPeerMs} ms`],
];
console.log('');
for (const [what, ok, text] of checks) console.log(`${ok ? 'met   ' : 'MISSED'} ${what}: ${text}`);
const path = saveText('measure.json', JSON.stringify({ files, total, blank, base, ship, test }, null, 2) + '\n');
console.log(`figures: ${path}`);
process.exit(checks.every(([, ok]) => ok) ? 0 : 1);
