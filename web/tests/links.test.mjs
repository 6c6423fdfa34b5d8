// A level shared as a link: the page opened at #level=CODE plays that level, its win keeps nothing
// in the player's saved progress, and a damaged link is told to the player without harm.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openBrowser, readState, waitForState, tapPoints, tapCanvas, shot, printLog, saveText } from './lib/browser.mjs';
import { baseLevel, levelController, visibleTexts } from './lib/state.mjs';
import { stepper } from './lib/steps.mjs';

// The code of the second shipped level's source (a native test keeps it equal to the source).
const here = dirname(fileURLToPath(import.meta.url));
const CODE = readFileSync(join(here, '../../tests/platform/headless/shared-level.code'), 'utf8').trim();

const sharedMade = (s) => levelController(s)?.levelText === 'SHARED LEVEL' && Boolean(baseLevel(s));
const savedData = (page) => page.evaluate(() => ({ ...localStorage }));

test('a link of a shipped level opens it straight away, and its win changes no saved progress', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  const { page } = b;
  const step = stepper(t);
  let before = null;
  try {
    await step('the page opened at #level= shows the shared level', async () => {
      await page.goto(b.url(b.cfg.testPage) + '#level=' + CODE, { waitUntil: 'load' });
      await waitForState(page, sharedMade, { timeout: 10000, what: '"SHARED LEVEL" on the sheet' });
      await shot(page, 'shared-level');
      before = await savedData(page);
    });

    await step('its lines folded in the drawn order win it', async () => {
      for (let i = 0; i < 10; i++) {
        const s = await readState(page);
        if (levelController(s).isLevelPlaying) break;
        const next = (await tapPoints(page)).find((p) => !baseLevel(s).foldedlines.includes(p.line));
        if (!next) break;
        await tapCanvas(page, next);
        await waitForState(page, (u) => levelController(u).isLevelPlaying || (baseLevel(u)?.foldedlines?.includes(next.line) && !baseLevel(u).isPlaying), {
          timeout: 3000,
          what: `line ${next.line} folded`,
        });
      }
      await waitForState(page, (s) => levelController(s).isLevelPlaying, { timeout: 3000, what: 'the shared level won' });
    });

    await step("the player's own level 1 comes back, with nothing saved", async () => {
      const { state } = await waitForState(page, (s) => levelController(s)?.level === 'Level1' && !levelController(s).isLevelPlaying, {
        timeout: 8000,
        what: 'level 1 after the shared win',
      });
      const lc = levelController(state);
      assert.equal(lc.currentLevel, 0);
      assert.equal(lc.winCount, 0);
      assert.ok(visibleTexts(state).includes('LEVEL 1'), `"LEVEL 1" is not shown: ${visibleTexts(state)}`);
      const after = await savedData(page);
      saveText('local-storage-after-shared-win.json', JSON.stringify(after, null, 2) + '\n');
      assert.deepEqual(after, before, 'the shared win changed the saved data');
    });

    await step('a damaged link followed in the same tab is told, and level 1 stays', async () => {
      const damaged = CODE.slice(0, CODE.length - 7);
      await page.evaluate((code) => { window.location.hash = 'level=' + code; }, damaged);
      const { state } = await waitForState(page, (s) => visibleTexts(s).some((x) => x === 'This level link is damaged.'), {
        timeout: 5000,
        what: 'the message about the damaged link',
      });
      await shot(page, 'shared-level-damaged');
      assert.equal(levelController(state).level, 'Level1');
      assert.deepEqual(b.log.errors, [], 'console or page errors');
    });
  } finally {
    printLog('links', b.log);
    await b.close();
  }
});
