// The level editor in the browser: opened from its button, a level drawn with taps on the
// board, Share turning the page's address into the level's link, and Play winning the level
// without a change to the saved progress.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, canvasBox, readState, waitForState, tapObject, tapPoints, tapCanvas, shot, printLog } from './lib/browser.mjs';
import { baseLevel, levelController, visibleTexts } from './lib/state.mjs';
import { stepper } from './lib/steps.mjs';

const savedData = (page) => page.evaluate(() => ({ ...localStorage }));
const showing = (text) => (s) => visibleTexts(s).includes(text);

// Where board point (x, y) is drawn: the board lies at world (0.9 x, 0.9 y + 0.95), and on a
// phone narrower than 9:16 the camera shows 6.495 world units across the canvas, about its middle.
async function boardPoint(page, x, y) {
  const box = await canvasBox(page);
  const perUnit = box.width / 6.495;
  return { x: box.width / 2 + 0.9 * x * perUnit, y: box.height / 2 - (0.9 * y + 0.95) * perUnit };
}

test('a level drawn in the editor is shared as a link and played without touching saved progress', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  const { page } = b;
  const step = stepper(t);
  let before = null;
  try {
    await step('the editor opens from its button', async () => {
      await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });
      await waitForState(page, (s) => levelController(s)?.level === 'Level1', { timeout: 15000, what: 'level 1' });
      before = await savedData(page);
      await tapObject(page, 'Editor');
      await waitForState(page, showing('MAKE A LEVEL'), { timeout: 5000, what: 'the editor' });
    });

    await step('a 4 by 3 sheet and a line down its middle are solvable', async () => {
      for (const [x, y] of [[-2, -1.5], [-2, 1.5], [2, 1.5], [2, -1.5], [-2, -1.5], [0, -1.5], [0, 1.5]]) {
        await tapCanvas(page, await boardPoint(page, x, y));
        await page.waitForTimeout(60);
      }
      await waitForState(page, showing('SOLVABLE'), { timeout: 10000, what: '"SOLVABLE"' });
      const s = await readState(page);
      assert.ok(visibleTexts(s).includes('1 winning order, 0 failing, least taps 1'), `${visibleTexts(s)}`);
      await shot(page, 'editor');
    });

    await step("Share makes the page's address the level's link", async () => {
      await tapObject(page, 'Share');
      await waitForState(page, showing("The address is now the level's link: copy it."), { timeout: 5000, what: 'the shared line' });
      const hash = await page.evaluate(() => window.location.hash);
      assert.match(hash, /^#level=[12][A-Za-z0-9_-]+$/);
      assert.ok(showing('MAKE A LEVEL')(await readState(page)), 'sharing left the editor');
    });

    await step('Play folds it to a win, and level 1 comes back with nothing saved', async () => {
      await tapObject(page, 'Play');
      await waitForState(page, (s) => levelController(s)?.levelText === 'SHARED LEVEL' && Boolean(baseLevel(s)), {
        timeout: 10000,
        what: 'the drawn level in play',
      });
      const [line] = await tapPoints(page);
      await tapCanvas(page, line);
      await waitForState(page, (s) => levelController(s)?.level === 'Level1' && !levelController(s).isLevelPlaying, {
        timeout: 10000,
        what: 'level 1 after the win',
      });
      assert.deepEqual(await savedData(page), before, 'the editor or its level changed the saved data');
      assert.deepEqual(b.log.errors, [], 'console or page errors');
    });
  } finally {
    printLog('editor', b.log);
    await b.close();
  }
});
