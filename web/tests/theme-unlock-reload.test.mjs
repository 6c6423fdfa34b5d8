// A reload during the win that reaches a theme: the win is kept with the unlock panel it owes,
// and the panel comes at the next start with the theme reached.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, readState, waitForState, tapPoints, tapCanvas, tapObject, shot, printLog, saveText } from './lib/browser.mjs';
import { findComponent, levelController, visibleTexts } from './lib/state.mjs';
import { stepper } from './lib/steps.mjs';

// "Dots", the third theme, is reached on the tenth win.
const DOTS = 2;
const themeStatus = (s) => findComponent(s, 'ThemeProgressManager')?.themeStatus ?? [];

test('a reload during the theme-reaching win keeps the win, and its unlock panel comes at the next start', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  const { page } = b;
  const step = stepper(t);
  try {
    await step('nine wins saved, level 1 to play', async () => {
      await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });
      // Level 1 has one line: its win is the tenth.
      await page.evaluate(() => {
        localStorage.setItem('crease:current_level', 'i:0');
        localStorage.setItem('crease:win_count', 'i:9');
        localStorage.setItem('crease:theme_status', 't:0|2|0|0|0|0|0|0|');
      });
      await page.reload({ waitUntil: 'load' });
      const { state } = await waitForState(page, (s) => levelController(s)?.level === 'Level1' && !levelController(s).isLevelPlaying,
        { timeout: 10000, what: 'level 1 ready' });
      assert.equal(levelController(state).winCount, 9);
    });

    await step('the tenth win, and a reload before its panel opens', async () => {
      const [line] = await tapPoints(page);
      assert.ok(line, 'level 1 shows no line to tap');
      await tapCanvas(page, line);
      const { state } = await waitForState(page, (s) => levelController(s)?.isLevelPlaying, { timeout: 3000, what: 'the win' });
      assert.equal(levelController(state).openPanel, '', 'the panel came before the reload');
      const stored = await page.evaluate(() => ({ ...localStorage }));
      saveText('theme-unlock-reload-storage.json', JSON.stringify(stored, null, 2) + '\n');
      assert.equal(stored['crease:win_count'], 'i:10');
      assert.equal(stored['crease:current_level'], 'i:1');
      assert.equal(stored['crease:theme_unlock_owed'], `i:${DOTS}`);
      await page.reload({ waitUntil: 'load' });
    });

    await step('the unlock panel comes at the next start, the theme reached', async () => {
      const { state } = await waitForState(page, (s) => levelController(s)?.openPanel === 'themeUnlock',
        { timeout: 10000, what: 'the theme unlock panel after the reload' });
      await page.waitForTimeout(500);
      await shot(page, 'theme-unlock-after-reload');
      assert.equal(themeStatus(state)[DOTS], 1);
      assert.ok(visibleTexts(await readState(page)).includes('DOTS'), 'the panel does not name the theme');
      assert.equal(levelController(state).level, 'Level2');
      assert.equal(levelController(state).winCount, 10);
    });

    await step('closed, it stays closed and level 2 is played', async () => {
      await tapObject(page, 'Close Unlock');
      const { state } = await waitForState(page, (s) => levelController(s)?.openPanel === '' && levelController(s)?.level === 'Level2',
        { timeout: 3000, what: 'the panel closed over level 2' });
      assert.equal(themeStatus(state)[DOTS], 1);
      assert.equal(await page.evaluate(() => localStorage.getItem('crease:theme_unlock_owed')), 'i:0');
      await page.reload({ waitUntil: 'load' });
      await waitForState(page, (s) => levelController(s)?.level === 'Level2', { timeout: 10000, what: 'level 2 after a reload' });
      await page.waitForTimeout(800);
      assert.equal(levelController(await readState(page)).openPanel, '', 'the panel came again');
    });

    await step('no console or page errors', async () => {
      assert.deepEqual(b.log.errors, []);
    });
  } finally {
    printLog('theme-unlock-reload', b.log);
    await b.close();
  }
});
