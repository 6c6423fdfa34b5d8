// The test build in headless Chromium on a phone-sized touch screen: what a player sees from
// the first launch to level 2, the settings switches across reloads, the canvas on screens of
// two sizes, and the page in a browser without WebGL.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  openBrowser, canvasBox, hasHook, readState, waitForState, tapObject, tapPoints, tapCanvas, rectOf, shot,
  saveText, printLog, vibrations, DEVICE_SCALE, VIEWPORT,
} from './lib/browser.mjs';
import { adCard, baseLevel, levelController, sliderValue, visibleTexts } from './lib/state.mjs';
import { changedShare, decodePng, nonUniformShare } from './lib/png.mjs';
import { stepper } from './lib/steps.mjs';

// The launch bar is 2.4 s of game time; how soon that is in wall time depends on the machine's
// frame rate, which `run.sh --measure` measures. Here a wall-clock bound only catches a hang.
const SPLASH_GAME_SECONDS = 2.4;
const LEVEL_1_WITHIN_MS = 30000;

// The controller has made its level: before its start the scene's own "LEVEL 1" stands there.
const levelMade = (s) => Boolean(levelController(s)?.level);
const playing = (text) => (s) => levelMade(s) && visibleTexts(s).includes(text);
const localStorageOf = (page) => page.evaluate(() => ({ ...localStorage }));


// The texts of the page's loading and problem messages that are shown (null when hidden).
const messages = (page) =>
  page.evaluate(() => {
    const shown = (id) => {
      const e = document.getElementById(id);
      return e && !e.hidden && getComputedStyle(e).display !== 'none' ? e.textContent : null;
    };
    return { loading: shown('loading'), problem: shown('problem') };
  });

function keepLog(name, log) {
  printLog(name, log);
  saveText(`${name}-console.txt`, log.lines.join('\n') + '\n');
}

test('a first launch: splash, level 1 with no ad, a fold that wins, level 2 kept across a reload', { timeout: 180000 }, async (t) => {
  const b = await openBrowser();
  const { page } = b;
  const step = stepper(t);
  try {
    let navigated = 0;

    await step('the page loads and draws with no console or page errors', async () => {
      navigated = Date.now();
      await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });
      await page.waitForFunction(() => window.creaseDebug?.frames() > 0, null, { timeout: 5000 }).catch(async () => {
        throw new Error((await hasHook(page)) ? 'the game drew no frame within 5 s' : 'the test build has no window.creaseDebug');
      });
      assert.deepEqual(b.log.errors, [], 'console or page errors while loading');
      assert.deepEqual(await messages(page), { loading: null, problem: null }, 'the page still shows a message over the game');
    });

    await step('the splash gives way to "LEVEL 1" once the launch bar has run', async () => {
      const first = await readState(page);
      assert.notEqual(first.scene, 'GameplayScene', 'the first frames show the gameplay scene, not the launch scene');
      await shot(page, 'splash');
      const left = LEVEL_1_WITHIN_MS - (Date.now() - navigated);
      const { state, at } = await waitForState(page, playing('LEVEL 1'), { timeout: Math.max(left, 0), what: '"LEVEL 1" after the launch bar' });
      console.log(`"LEVEL 1" shown ${at - navigated} ms after navigation (game time ${state.time} s, frame ${state.frame})`);
      assert.ok(at - navigated <= LEVEL_1_WITHIN_MS, `"LEVEL 1" came ${at - navigated} ms after navigation`);
      // The gameplay scene comes with the frame after the bar's end, however slow the frames are.
      assert.ok(state.time >= SPLASH_GAME_SECONDS && state.time < SPLASH_GAME_SECONDS + 1.5,
        `"LEVEL 1" at game time ${state.time} s, where the launch bar runs ${SPLASH_GAME_SECONDS} s`);
      assert.equal(state.scene, 'GameplayScene');
      assert.equal(levelController(state).currentLevel, 0);
    });

    await step('the shipped settings show no ad: no card comes up over level 1', async () => {
      // The app-open policy asks three times at launch and finds nothing; give it the time.
      const until = Date.now() + 1500;
      while (Date.now() < until) {
        const state = await readState(page);
        assert.equal(adCard(state), null, 'an ad card over level 1');
        await page.waitForTimeout(100);
      }
      assert.ok(b.log.lines.some((l) => l.includes('Failed to load the ad. (reason: no ads in this build), tier 3')),
        'the app-open policy ran and found no fill');
    });

    await step('a tap at level 1\'s fold line folds it, on screen and in the state', async () => {
      const { state } = await waitForState(page, (s) => baseLevel(s) && !baseLevel(s).isPlaying, { what: 'level 1 at rest' });
      assert.deepEqual(baseLevel(state).foldedlines, []);
      const points = await tapPoints(page);
      assert.ok(points.length > 0, 'level 1 shows no fold line to tap');
      const tap = points[0];
      const box = await canvasBox(page);
      assert.ok(tap.x > 0 && tap.x < box.width && tap.y > 0 && tap.y < box.height, `tap point ${JSON.stringify(tap)} lies off the canvas`);
      const before = decodePng(await shot(page, 'level-1'));
      const drawn = nonUniformShare(before, { x: 0, y: 0, width: before.width, height: before.height });
      assert.ok(drawn > 0.05, `level 1 looks blank: only ${(drawn * 100).toFixed(1)} % of the screen differs from its corner`);

      assert.deepEqual(await vibrations(page), []);
      await tapCanvas(page, tap);
      await waitForState(page, (s) => baseLevel(s)?.foldedlines?.includes(tap.line) && !baseLevel(s).isPlaying, {
        timeout: 3000,
        what: `line ${tap.line} folded`,
      });
      const pulses = await vibrations(page);
      assert.ok(pulses.length > 0 && pulses.every((ms) => ms > 0), `the fold asked for no vibration (vibrations: ${JSON.stringify(pulses)})`);
      const after = decodePng(await shot(page, 'level-1-folded'));
      // The flap turns over the line and, level 1 being won by it, the celebration begins: the
      // paper around the tap changes either way.
      const half = 80 * DEVICE_SCALE;
      const region = { x: (box.x + tap.x) * DEVICE_SCALE - half, y: (box.y + tap.y) * DEVICE_SCALE - half, width: 2 * half, height: 2 * half };
      const share = changedShare(before, after, region);
      console.log(`fold changed ${(share * 100).toFixed(1)} % of the pixels around the tap`);
      assert.ok(share > 0.15, `the fold changed only ${(share * 100).toFixed(1)} % of the pixels around the tap`);
    });

    await step('the win advances to level 2', async () => {
      // Should level 1 have more lines, the rest are folded in the order they are drawn.
      for (let i = 0; i < 10; i++) {
        const s = await readState(page);
        if (levelController(s).isLevelPlaying || levelController(s).level !== 'Level1') break;
        const next = (await tapPoints(page)).find((p) => !baseLevel(s).foldedlines.includes(p.line));
        if (!next) break;
        await tapCanvas(page, next);
        await waitForState(page, (t) => levelController(t).isLevelPlaying || (baseLevel(t)?.foldedlines?.includes(next.line) && !baseLevel(t).isPlaying), {
          timeout: 3000,
          what: `line ${next.line} folded`,
        });
      }
      const { state } = await waitForState(page, (s) => levelController(s)?.level === 'Level2' && !levelController(s).isLevelPlaying, {
        timeout: 8000,
        what: 'level 2 after the win',
      });
      const lc = levelController(state);
      assert.equal(lc.currentLevel, 1);
      assert.equal(lc.winCount, 1);
      assert.ok(visibleTexts(state).includes('LEVEL 2'), `"LEVEL 2" is not shown: ${visibleTexts(state)}`);
      await shot(page, 'level-2');
    });

    await step('a reload keeps level 2', async () => {
      saveText('local-storage-after-win.json', JSON.stringify(await localStorageOf(page), null, 2) + '\n');
      await page.reload({ waitUntil: 'load' });
      const { state } = await waitForState(page, levelMade, { timeout: 8000, what: 'a level made after the reload' });
      await shot(page, 'level-2-reloaded');
      assert.equal(levelController(state).currentLevel, 1);
      assert.equal(levelController(state).level, 'Level2');
      assert.ok(visibleTexts(state).includes('LEVEL 2'), `"LEVEL 2" is not shown after the reload: ${visibleTexts(state)}`);
    });

    await step('with local storage cleared a reload starts again at level 1', async () => {
      await page.evaluate(() => localStorage.clear());
      await page.reload({ waitUntil: 'load' });
      const { state } = await waitForState(page, levelMade, { timeout: 8000, what: 'a level made after the reload' });
      assert.equal(levelController(state).currentLevel, 0);
      assert.ok(visibleTexts(state).includes('LEVEL 1'));
    });

    await step('no console or page errors during the whole play', async () => {
      assert.deepEqual(b.log.errors, []);
    });
  } finally {
    keepLog('first-launch', b.log);
    await b.close();
  }
});

// Music and vibration are flipped, sound is left on: each switch keeps its own value.
const SWITCHES = [
  { name: 'Music Switch', flip: true },
  { name: 'Sound Switch', flip: false },
  { name: 'Vibration Switch', flip: true },
];

async function openSettings(page) {
  await tapObject(page, 'Settings');
  // The panel fades in over 0.3 s; its switches take taps once it is fully shown.
  await waitForState(page, (s) => levelController(s)?.openPanel === 'settings', { timeout: 3000, what: 'the settings panel open' });
  await page.waitForTimeout(500);
  return readState(page);
}

test('the settings switches keep their values across a reload', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  const { page } = b;
  const step = stepper(t);
  const values = (s) => Object.fromEntries(SWITCHES.map(({ name }) => [name, sliderValue(s, name)]));
  let firstShot = null;
  try {
    await step('a first launch shows every switch on', async () => {
      await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });
      await waitForState(page, playing('LEVEL 1'), { timeout: 10000, what: '"LEVEL 1"' });
      const state = await openSettings(page);
      firstShot = decodePng(await shot(page, 'settings-first-launch'));
      assert.deepEqual(values(state), { 'Music Switch': 1, 'Sound Switch': 1, 'Vibration Switch': 1 });
    });

    const expected = Object.fromEntries(SWITCHES.map(({ name, flip }) => [name, flip ? 0 : 1]));
    await step('taps turn music and vibration off', async () => {
      // A switch is a slider of two positions: a tap sets the end nearer to it, so the player
      // taps the off end.
      for (const { name, flip } of SWITCHES) {
        if (!flip) continue;
        const r = await rectOf(page, name);
        assert.ok(r, `"${name}" has no rectangle on screen`);
        await tapCanvas(page, { x: r.x + r.width * 0.15, y: r.y + r.height / 2 });
      }
      const { state } = await waitForState(page, (s) => JSON.stringify(values(s)) === JSON.stringify(expected), {
        timeout: 3000,
        what: `switches at ${JSON.stringify(expected)}`,
      });
      assert.deepEqual(values(state), expected);
      const flipped = decodePng(await shot(page, 'settings-flipped'));
      // The knob moves on screen too, and only on the switches that were tapped.
      for (const { name, flip } of SWITCHES) {
        const r = await rectOf(page, name);
        const box = await canvasBox(page);
        const share = changedShare(firstShot, flipped, {
          x: (box.x + r.x) * DEVICE_SCALE, y: (box.y + r.y) * DEVICE_SCALE, width: r.width * DEVICE_SCALE, height: r.height * DEVICE_SCALE,
        });
        if (flip) assert.ok(share > 0.2, `"${name}" looks the same after its tap (${(share * 100).toFixed(1)} % changed)`);
        else assert.ok(share < 0.02, `"${name}" changed on screen without a tap (${(share * 100).toFixed(1)} % changed)`);
      }
    });

    await step('after a reload the settings panel shows the same values', async () => {
      await page.reload({ waitUntil: 'load' });
      await waitForState(page, playing('LEVEL 1'), { timeout: 10000, what: '"LEVEL 1" after the reload' });
      const state = await openSettings(page);
      await shot(page, 'settings-reloaded');
      saveText('local-storage-settings.json', JSON.stringify(await localStorageOf(page), null, 2) + '\n');
      assert.deepEqual(values(state), expected);
    });

    await step('with vibration off a fold does not vibrate', async () => {
      await tapObject(page, 'Close Settings');
      await waitForState(page, (s) => levelController(s)?.openPanel === '' && baseLevel(s) && !baseLevel(s).isPlaying, {
        timeout: 3000,
        what: 'the settings panel closed',
      });
      // The panel blocks taps until it has faded out.
      await page.waitForTimeout(500);
      const [tap] = await tapPoints(page);
      await tapCanvas(page, tap);
      await waitForState(page, (s) => baseLevel(s)?.foldedlines?.includes(tap.line), { timeout: 3000, what: `line ${tap.line} folded` });
      assert.deepEqual(await vibrations(page), []);
    });

    await step('no console or page errors', async () => {
      assert.deepEqual(b.log.errors, []);
    });
  } finally {
    keepLog('settings', b.log);
    await b.close();
  }
});

test('a browser without WebGL gets a message instead of a blank page', { timeout: 30000 }, async () => {
  const b = await openBrowser();
  try {
    // The page's ?nowebgl refuses every WebGL context, as such a browser does.
    await b.page.goto(b.url(`${b.cfg.testPage}?nowebgl`), { waitUntil: 'load' });
    await b.page.waitForFunction(() => !document.getElementById('problem')?.hidden, null, { timeout: 10000 });
    await shot(b.page, 'no-webgl');
    const shown = await messages(b.page);
    assert.equal(shown.loading, null, 'the loading message stays up');
    assert.match(shown.problem ?? '', /WebGL/);
    assert.deepEqual(b.log.errors.filter((l) => l.startsWith('[pageerror]') || l.startsWith('[crash]')), []);
  } finally {
    keepLog('no-webgl', b.log);
    await b.close();
  }
});

test('the canvas fills the screen at its pixel ratio, and follows a change of size', { timeout: 60000 }, async () => {
  const b = await openBrowser();
  const { page } = b;
  const canvasSize = () =>
    page.evaluate(() => {
      const c = document.querySelector('canvas');
      const r = c.getBoundingClientRect();
      return { css: [r.x, r.y, r.width, r.height], buffer: [c.width, c.height] };
    });
  try {
    await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });
    await page.waitForFunction(() => window.creaseDebug && window.creaseDebug.frames() > 0, null, { timeout: 10000 });
    const screens = [VIEWPORT, { width: 360, height: 740 }];
    for (const screen of screens) {
      await page.setViewportSize(screen);
      const want = { css: [0, 0, screen.width, screen.height], buffer: [screen.width * DEVICE_SCALE, screen.height * DEVICE_SCALE] };
      // A resize reaches the game with its next frames.
      await page.waitForFunction((w) => {
        const c = document.querySelector('canvas');
        return c.width === w.buffer[0] && c.height === w.buffer[1];
      }, want, { timeout: 3000 }).catch(() => {});
      assert.deepEqual(await canvasSize(), want, `on a ${screen.width} × ${screen.height} screen`);
    }
    await shot(page, 'resized');
    assert.deepEqual(b.log.errors, []);
  } finally {
    keepLog('resize', b.log);
    await b.close();
  }
});
