// Starts headless Chromium through playwright-core as a phone-sized touch screen, and the
// helpers the tests use to read and drive the game through its debug hook.
import { chromium } from 'playwright-core';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe as describeState } from './state.mjs';

export const VIEWPORT = { width: 390, height: 844 };
export const DEVICE_SCALE = 2;

export function config() {
  const need = (name) => {
    const v = process.env[name];
    if (!v) throw new Error(`${name} is not set: start the tests through web/tests/run.sh`);
    return v;
  };
  return {
    chromium: need('CREASE_CHROMIUM'),
    baseUrl: need('CREASE_WEB_URL'),
    testPage: process.env.CREASE_WEB_TEST_PAGE || 'test/index.html',
    shipPage: process.env.CREASE_WEB_SHIP_PAGE || 'ship/index.html',
    shipBuilt: process.env.CREASE_WEB_SHIP_BUILT === '1',
    artifacts: process.env.CREASE_WEB_ARTIFACTS || join(tmpdir(), 'crease-web-artifacts'),
  };
}

// Without the background-networking flags Chromium keeps trying to reach hosts this machine
// cannot reach; swiftshader gives WebGL without a GPU.
export const CHROMIUM_ARGS = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
  '--no-first-run',
  '--no-default-browser-check',
];

// One browser with a fresh profile. Every console message and page error is kept.
export async function openBrowser() {
  const cfg = config();
  const profile = mkdtempSync(join(tmpdir(), 'crease-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: cfg.chromium,
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: VIEWPORT,
    deviceScaleFactor: DEVICE_SCALE,
    hasTouch: true,
    isMobile: true,
  });
  // Every vibration the page asks for is kept in window.__vibrations (per page load).
  await context.addInitScript(() => {
    window.__vibrations = [];
    Navigator.prototype.vibrate = function (pattern) {
      window.__vibrations.push(pattern);
      return true;
    };
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const log = { errors: [], warnings: [], lines: [] };
  page.on('console', (msg) => {
    const where = msg.location()?.url;
    const line = `[console.${msg.type()}] ${msg.text()}${where ? ` (${where})` : ''}`;
    log.lines.push(line);
    // The browser asks for a favicon by itself; the page never names one. The app-open policy
    // writes each failed load's reason as an error line; with no ads that is the one it has.
    const expected = /\/favicon\.ico$/.test(where ?? '') || msg.text() === 'error: no ads in this build';
    if (msg.type() === 'error' && !expected) log.errors.push(line);
    else if (msg.type() === 'warning') log.warnings.push(line);
  });
  page.on('pageerror', (err) => {
    const line = `[pageerror] ${err.stack || err.message}`;
    log.lines.push(line);
    log.errors.push(line);
  });
  page.on('crash', () => log.errors.push('[crash] the page crashed'));
  return {
    cfg,
    context,
    page,
    log,
    url: (path) => new URL(path, cfg.baseUrl).href,
    async close() {
      await context.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export async function canvasBox(page) {
  const canvas = page.locator('canvas').first();
  const box = await canvas.boundingBox();
  if (!box) throw new Error('the page shows no canvas');
  return box;
}

export async function hasHook(page) {
  return page.evaluate(() => typeof window.creaseDebug === 'object' && window.creaseDebug !== null);
}

export async function readState(page) {
  const line = await page.evaluate(() => (window.creaseDebug ? window.creaseDebug.state() : null));
  return line ? JSON.parse(line) : null;
}

// Polls the state line until `predicate` holds; returns that state. On time-out the error says
// where the game was.
export async function waitForState(page, predicate, { timeout = 10000, what = 'the expected state', every = 50 } = {}) {
  const start = Date.now();
  let last = null;
  for (;;) {
    const at = Date.now();
    last = await readState(page).catch(() => last);
    if (last && predicate(last)) return { state: last, at };
    if (Date.now() - start > timeout)
      throw new Error(`waited ${timeout} ms for ${what}; the game shows ${describeState(last)}`);
    await page.waitForTimeout(every);
  }
}

// The centre of the UI object `name` in CSS pixels from the canvas's top-left corner, or null.
// Without the hook's pointOf it is worked out from the object's screenRect in the state line,
// taken as pixels of the canvas's drawing buffer from its bottom-left corner.
export async function pointOf(page, name) {
  return page.evaluate((n) => {
    const hook = window.creaseDebug;
    if (typeof hook.pointOf === 'function') return hook.pointOf(n);
    const object = JSON.parse(hook.state()).objects.find((o) => o.name === n && o.active);
    const rect = object?.components.find((c) => c.type === 'RectTransform')?.screenRect;
    const canvas = document.querySelector('canvas');
    if (!rect || !canvas) return null;
    const box = canvas.getBoundingClientRect();
    const sx = box.width / canvas.width, sy = box.height / canvas.height;
    return { x: ((rect[0] + rect[2]) / 2) * sx, y: box.height - ((rect[1] + rect[3]) / 2) * sy };
  }, name);
}

export async function vibrations(page) {
  return page.evaluate(() => window.__vibrations);
}

export async function tapPoints(page) {
  return page.evaluate(() => window.creaseDebug.tapPoints());
}

// The rectangle of the UI object `name` in CSS pixels from the canvas's top-left corner, from
// its screenRect in the state line (pixels of the drawing buffer from its bottom-left corner).
export async function rectOf(page, name) {
  return page.evaluate((n) => {
    const object = JSON.parse(window.creaseDebug.state()).objects.find((o) => o.name === n && o.active);
    const r = object?.components.find((c) => c.type === 'RectTransform')?.screenRect;
    const canvas = document.querySelector('canvas');
    if (!r || !canvas) return null;
    const box = canvas.getBoundingClientRect();
    const sx = box.width / canvas.width, sy = box.height / canvas.height;
    return { x: r[0] * sx, y: box.height - r[3] * sy, width: (r[2] - r[0]) * sx, height: (r[3] - r[1]) * sy };
  }, name);
}

// A touch tap at a point given relative to the canvas's top-left corner (CSS pixels).
export async function tapCanvas(page, point) {
  const box = await canvasBox(page);
  await page.touchscreen.tap(box.x + point.x, box.y + point.y);
}

// Taps the UI object `name` once it exists and a press would do something (its Button reports
// interactable), then returns the point tapped.
export async function tapObject(page, name, { timeout = 10000 } = {}) {
  const { state } = await waitForState(
    page,
    (s) => {
      const o = s.objects?.find((x) => x.name === name);
      if (!o || !o.active) return false;
      const b = o.components?.find((c) => c.type === 'Button');
      return !b || b.interactable !== false;
    },
    { timeout, what: `"${name}" to be pressable` },
  );
  const point = await pointOf(page, name);
  if (!point) throw new Error(`the hook gives no screen position for "${name}" (${describeState(state)})`);
  await tapCanvas(page, point);
  return point;
}

// Saves a screenshot of the page under the artifacts folder, says where, and returns its bytes.
export async function shot(page, name) {
  const dir = config().artifacts;
  mkdirSync(dir, { recursive: true });
  const path = join(dir, `${name}.png`);
  const bytes = await page.screenshot({ path, animations: 'allow' });
  console.log(`screenshot: ${path}`);
  return bytes;
}

export function saveText(name, text) {
  const dir = config().artifacts;
  mkdirSync(dir, { recursive: true });
  const path = join(dir, name);
  writeFileSync(path, text);
  return path;
}

export function printLog(title, log) {
  if (log.lines.length === 0) return;
  console.log(`${title}: ${log.lines.length} console lines, ${log.errors.length} errors, ${log.warnings.length} warnings`);
  for (const l of log.errors) console.log(`  ${l}`);
}
