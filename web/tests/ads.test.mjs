// The "web" ad provider in headless Chromium, driven by a page-side implementation of the Ad
// Placement API (fixtures/ad-placement.js): the launch's "start" break with the game paused
// under it, a skip asked for and paid by a "reward" break watched to the end, one closed early
// that pays nothing and says so; and the same provider without a publisher, which shows no ads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { openBrowser, readState, waitForState, tapObject, shot, saveText, printLog } from './lib/browser.mjs';
import { adCard, levelController, visibleTexts } from './lib/state.mjs';
import { stepper } from './lib/steps.mjs';

const FAKE_API = fileURLToPath(new URL('./fixtures/ad-placement.js', import.meta.url));
const SKIP_QUESTION = 'Watch a short video\nto skip this level?';
const CLOSED_EARLY = 'The video was closed early:\nno reward this time.';

const levelMade = (s) => Boolean(levelController(s)?.level);
const playing = (text) => (s) => levelMade(s) && visibleTexts(s).includes(text);
const adsOf = (page) => page.evaluate(() => window.__ads);
const count = (log, text) => log.lines.filter((l) => l.includes(text)).length;

// Waits until the game's console has written `text` at least `times` times.
async function waitForLog(page, log, text, times, what) {
  const until = Date.now() + 10000;
  while (count(log, text) < times) {
    if (Date.now() > until) throw new Error(`waited 10 s for ${what}`);
    await page.waitForTimeout(50);
  }
}

async function openWith(environment) {
  const b = await openBrowser();
  await b.context.addInitScript({ content: `window.creaseEnvironment = ${JSON.stringify(environment)};` });
  await b.context.addInitScript({ path: FAKE_API });
  return b;
}

function keepLog(name, log) {
  printLog(name, log);
  saveText(`${name}-console.txt`, log.lines.join('\n') + '\n');
}

test('the web provider: the ad placement API serves the ad policy', { timeout: 120000 }, async (t) => {
  const b = await openWith({ CREASE_ADS_PROVIDER: 'web', CREASE_WEB_ADS_PUBLISHER: 'ca-pub-0000000000000000' });
  const { page } = b;
  const step = stepper(t);
  try {
    await step('one adConfig, and the launch shows a "start" break with the game stopped under it', async () => {
      await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });
      await waitForState(page, playing('LEVEL 1'), { timeout: 10000, what: '"LEVEL 1"' });
      await page.waitForFunction(() => window.__ads.log.some((e) => e.type === 'start' && e.what === 'afterAd'), null, { timeout: 10000 });
      const ads = await adsOf(page);
      assert.deepEqual(ads.configs, [{ preloadAdBreaks: 'on', sound: 'on' }]);
      assert.equal(ads.breaks.filter((x) => x.type === 'start').length, 1);
      assert.ok(ads.breaks.every((x) => x.reward === (x.type === 'reward')), 'reward callbacks on reward breaks only');
      const before = ads.log.find((e) => e.type === 'start' && e.what === 'beforeAd');
      const after = ads.log.find((e) => e.type === 'start' && e.what === 'afterAd');
      assert.equal(after.frames, before.frames, 'the game drew frames while the ad was up');
      assert.ok(count(b.log, 'Displayed app open ad') === 1 && count(b.log, 'Closed app open ad') === 1, 'the app-open policy saw it shown and closed');
      assert.equal(adCard(await readState(page)), null, 'no house card on the web');
    });

    await step('a skip asks first, then a "reward" break watched to the end skips the level', async () => {
      await waitForLog(page, b.log, 'Rewarded ad loaded', 1, 'a video offered by the API');
      await tapObject(page, 'Skip');
      await waitForState(page, (s) => visibleTexts(s).includes(SKIP_QUESTION), { timeout: 3000, what: 'the question before the video' });
      await page.waitForTimeout(400); // the panel's 0.3 s opening, as a player waits for it
      await shot(page, 'web-ads-question');
      await tapObject(page, 'Watch');
      await waitForState(page, (s) => levelController(s)?.currentLevel === 1 && playing('LEVEL 2')(s), { timeout: 5000, what: 'level 2 after the video' });
      assert.equal(count(b.log, 'SkipLevelRewardVideo'), 1);
    });

    await step('a video closed early pays nothing and says so', async () => {
      await page.evaluate(() => { window.__adPlan.reward = 'dismissed'; });
      await waitForLog(page, b.log, 'Rewarded ad loaded', 2, 'the next video offered by the API');
      await tapObject(page, 'Skip');
      await waitForState(page, (s) => visibleTexts(s).includes(SKIP_QUESTION), { timeout: 3000, what: 'the question before the video' });
      await page.waitForTimeout(400); // the panel's 0.3 s opening, as a player waits for it
      await tapObject(page, 'Watch');
      const { state } = await waitForState(page, (s) => visibleTexts(s).includes(CLOSED_EARLY), { timeout: 5000, what: 'the note about the closed video' });
      await shot(page, 'web-ads-closed-early');
      assert.equal(levelController(state).currentLevel, 1, 'skipped without a reward');
      assert.deepEqual(b.log.errors, [], 'console or page errors');
    });
  } finally {
    keepLog('web-ads', b.log);
    await b.close();
  }
});

test('the web provider without a publisher id shows no ads and skips at once', { timeout: 60000 }, async (t) => {
  const b = await openWith({ CREASE_ADS_PROVIDER: 'web' });
  const { page } = b;
  const step = stepper(t);
  try {
    await step('no call of the API, and a skip needs no video', async () => {
      await page.goto(b.url(b.cfg.testPage), { waitUntil: 'load' });
      await waitForState(page, playing('LEVEL 1'), { timeout: 10000, what: '"LEVEL 1"' });
      await page.waitForTimeout(1000);
      await tapObject(page, 'Skip');
      await waitForState(page, (s) => levelController(s)?.currentLevel === 1 && playing('LEVEL 2')(s), { timeout: 3000, what: 'level 2 at once' });
      const ads = await adsOf(page);
      assert.deepEqual({ configs: ads.configs.length, breaks: ads.breaks.length }, { configs: 0, breaks: 0 });
      assert.ok(b.log.lines.some((l) => l.includes('ads: the web provider has no publisher id')));
      assert.deepEqual(b.log.errors, [], 'console or page errors');
    });
  } finally {
    keepLog('web-ads-no-publisher', b.log);
    await b.close();
  }
});
