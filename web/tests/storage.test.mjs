// Local storage the player did not leave as the game wrote it: values damaged, huge or at the
// ends of the int; storage full before the game starts, and storage that fills during play.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, readState, waitForState, tapPoints, tapCanvas, shot, printLog, saveText } from './lib/browser.mjs';
import { baseLevel, levelController, visibleTexts } from './lib/state.mjs';
import { stepper } from './lib/steps.mjs';

const NOTICE = "Your progress can't be saved right now.";
const levelMade = (s) => Boolean(levelController(s)?.level) && !levelController(s).isLevelPlaying;
const saved = (page) => page.evaluate(() => ({ ...localStorage }));
const gameKeys = (items) => Object.fromEntries(Object.entries(items).filter(([k]) => k.startsWith('crease:')));

// Every getItem the page makes, by key (per page load).
async function countReads(context) {
  await context.addInitScript(() => {
    window.__reads = {};
    const getItem = Storage.prototype.getItem;
    Storage.prototype.getItem = function (key) {
      window.__reads[key] = (window.__reads[key] ?? 0) + 1;
      return getItem.call(this, key);
    };
  });
}

// Fills local storage with other keys until not even one more byte goes in.
const fillStorage = (page) =>
  page.evaluate(() => {
    let n = 0;
    for (let size = 1 << 20; size >= 1; size >>= 1) {
      const chunk = 'x'.repeat(size);
      for (;;) {
        try {
          localStorage.setItem('filler:' + n, chunk);
          n++;
        } catch (e) {
          break;
        }
      }
    }
    return n;
  });
const emptyFiller = (page) =>
  page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('filler:')).forEach((k) => localStorage.removeItem(k)));

// Loads the page over the given stored values (the rest of local storage cleared).
async function loadWith(b, items) {
  await b.page.evaluate((values) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(values)) localStorage.setItem(k, v);
  }, items);
  b.log.warnings.length = 0;
  b.log.errors.length = 0;
  await b.page.reload({ waitUntil: 'load' });
  return (await waitForState(b.page, levelMade, { timeout: 10000, what: 'a level made' })).state;
}

// Folds the level's lines in the drawn order until the win sequence starts.
async function winLevel(page) {
  for (let i = 0; i < 10; i++) {
    const s = await readState(page);
    if (levelController(s).isLevelPlaying) return;
    const next = (await tapPoints(page)).find((p) => !baseLevel(s).foldedlines.includes(p.line));
    if (!next) break;
    await tapCanvas(page, next);
    await waitForState(page, (u) => levelController(u).isLevelPlaying || (baseLevel(u)?.foldedlines?.includes(next.line) && !baseLevel(u).isPlaying), {
      timeout: 3000,
      what: `line ${next.line} folded`,
    });
  }
  await waitForState(page, (s) => levelController(s).isLevelPlaying, { timeout: 3000, what: 'the level won' });
}

const shownLevel = (s) => levelController(s).levelText;

test('damaged, huge and out-of-range stored values read as damage, once, with a short warning', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  const { page } = b;
  await countReads(b.context);
  const step = stepper(t);
  try {
    await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });

    await step('current_level at the ends of the int and below 0, with win_count damaged beside it', async () => {
      const cases = [
        { stored: 'i:-5', shown: 'LEVEL 1', read: 0, value: -5, winCount: 'i:' + '7'.repeat(1_000_000) },
        { stored: 'i:-2147483648', shown: 'LEVEL 1', read: 0, value: -2147483648, winCount: 'i:2147483647' },
        { stored: 'i:2147483647', shown: 'LEVEL 100000000', read: 99999999, value: 2147483647 },
      ];
      for (const c of cases) {
        const items = { 'crease:current_level': c.stored };
        if (c.winCount) items['crease:win_count'] = c.winCount;
        const state = await loadWith(b, items);
        assert.equal(shownLevel(state), c.shown, c.stored);
        assert.equal(levelController(state).currentLevel, c.read, c.stored);
        const warnings = b.log.warnings.filter((l) => l.includes('key "current_level"'));
        assert.equal(warnings.length, 1, `${c.stored}: ${warnings}`);
        assert.ok(warnings[0].includes(`holds ${c.value}, outside 0 to 99999999; reading ${c.read}`), warnings[0]);
        assert.deepEqual(b.log.errors, []);
        if (c.winCount === 'i:2147483647') {
          assert.equal(levelController(state).winCount, 99999999);
          await winLevel(page);
          const after = await saved(page);
          assert.equal(after['crease:win_count'], 'i:99999999', 'a win over win_count at the end of the int');
          assert.equal(after['crease:current_level'], 'i:1');
        } else if (c.winCount) {
          // A megabyte: warned about once, cut, and read as missing.
          assert.equal(levelController(state).winCount, 0);
          const long = b.log.warnings.filter((l) => l.includes('key "win_count"'));
          assert.equal(long.length, 1, `${long.length} warnings`);
          assert.ok(long[0].includes('(cut: 1000002 bytes in all), longer than any value the game writes'), long[0].slice(0, 300));
          assert.ok(long[0].length < 400, `the warning is ${long[0].length} characters long`);
        }
      }
      await shot(page, 'storage-level-at-int-end');
    });

    await step('a 4 MB value under a key read every frame is fetched once', async () => {
      await loadWith(b, { 'crease:current_level': 'x'.repeat(4_000_000) });
      const frames = await page.evaluate(() => window.creaseDebug.frames());
      await page.waitForFunction((f) => window.creaseDebug.frames() > f + 60, frames, { timeout: 10000 });
      const reads = await page.evaluate(() => window.__reads);
      const gameReads = Object.entries(reads).filter(([k]) => k.startsWith('crease:') && k !== 'crease:.probe');
      assert.ok(gameReads.length > 0, 'the page read no key of the game');
      for (const [key, count] of gameReads) assert.equal(count, 1, `${key} was fetched ${count} times`);
      const warnings = b.log.warnings.filter((l) => l.includes('key "current_level"'));
      assert.equal(warnings.length, 1, `${warnings.length} warnings`);
      assert.ok(warnings[0].length < 400, `the warning is ${warnings[0].length} characters long`);
    });
    assert.deepEqual(b.log.errors, [], 'console or page errors');
  } finally {
    saveText('storage-values-console.txt', b.log.lines.join('\n') + '\n');
    printLog('storage values', b.log);
    await b.close();
  }
});

test('storage full at start: the saved level is played, and the player is told it cannot be saved', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  const { page } = b;
  const step = stepper(t);
  try {
    await step('the stored level 5 comes back, with the notice', async () => {
      await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });
      await page.evaluate(() => {
        localStorage.clear();
        localStorage.setItem('crease:current_level', 'i:4');
      });
      assert.ok((await fillStorage(page)) > 0);
      b.log.errors.length = 0;
      await page.reload({ waitUntil: 'load' });
      const { state } = await waitForState(page, (s) => levelMade(s) && visibleTexts(s).includes(NOTICE), {
        timeout: 10000,
        what: 'level 5 with the notice that progress cannot be saved',
      });
      await shot(page, 'storage-full-at-start');
      assert.equal(shownLevel(state), 'LEVEL 5');
      assert.equal(b.log.errors.length, 1, String(b.log.errors));
      assert.match(b.log.errors[0], /saved data: the browser's local storage refuses writes \(.+\); saved progress is read from it/);
    });

    await step('a win is kept for the visit, and written once there is room', async () => {
      await winLevel(page);
      await waitForState(page, (s) => levelMade(s) && shownLevel(s) === 'LEVEL 6', { timeout: 8000, what: 'level 6 after the win' });
      assert.equal((await saved(page))['crease:current_level'], 'i:4');
      await emptyFiller(page);
      await winLevel(page);
      const items = await saved(page);
      assert.equal(items['crease:current_level'], 'i:6');
      assert.equal(items['crease:win_count'], 'i:2');
      assert.equal(b.log.errors.length, 1, String(b.log.errors));
      assert.ok(b.log.lines.some((l) => l.includes("local storage takes writes again; progress is saved")));
    });
  } finally {
    saveText('storage-full-console.txt', b.log.lines.join('\n') + '\n');
    printLog('storage full', b.log);
    await b.close();
  }
});

test('storage that fills during play: the win holds for the visit, the player is told once, and it is saved later', { timeout: 120000 }, async (t) => {
  const b = await openBrowser();
  const { page } = b;
  const step = stepper(t);
  let noticesSeen = 0;
  // Counts the times the notice comes up (it stays on screen about three seconds).
  const watchNotice = async (ms) => {
    let shown = false;
    for (const until = Date.now() + ms; Date.now() < until; ) {
      const now = visibleTexts(await readState(page)).includes(NOTICE);
      if (now && !shown) noticesSeen++;
      shown = now;
      await page.waitForTimeout(50);
    }
  };
  try {
    await step('level 1 is won with the storage full: level 2 comes, and the notice', async () => {
      await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });
      await waitForState(page, levelMade, { what: 'level 1' });
      assert.ok((await fillStorage(page)) > 0);
      await winLevel(page);
      await watchNotice(500);
      const { state } = await waitForState(page, (s) => levelMade(s) && shownLevel(s) === 'LEVEL 2', { timeout: 8000, what: 'level 2' });
      assert.equal(levelController(state).currentLevel, 1);
      assert.equal(levelController(state).winCount, 1);
      assert.equal(gameKeys(await saved(page))['crease:current_level'], undefined);
      assert.equal(b.log.errors.length, 1, String(b.log.errors));
      assert.match(b.log.errors[0], /saved data: cannot write key "\w+" in the browser's local storage: .*progress is kept for this visit/);
      await watchNotice(2500);
      assert.equal(noticesSeen, 1);
    });

    await step('with room made, the next win writes both wins; no second notice', async () => {
      await emptyFiller(page);
      await winLevel(page);
      await watchNotice(1500);
      const items = await saved(page);
      assert.equal(items['crease:current_level'], 'i:2');
      assert.equal(items['crease:win_count'], 'i:2');
      assert.equal(noticesSeen, 1);
    });

    await step('a reload keeps level 3', async () => {
      await page.reload({ waitUntil: 'load' });
      const { state } = await waitForState(page, levelMade, { what: 'a level after the reload' });
      assert.equal(shownLevel(state), 'LEVEL 3');
      assert.equal(b.log.errors.length, 1, String(b.log.errors));
    });
  } finally {
    saveText('storage-fills-console.txt', b.log.lines.join('\n') + '\n');
    printLog('storage fills', b.log);
    await b.close();
  }
});
