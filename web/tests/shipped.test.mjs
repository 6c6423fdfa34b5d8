// The shipped build must not carry the test build's debug hook.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { openBrowser, printLog, saveText } from './lib/browser.mjs';
import { shippedFiles } from './lib/shipped.mjs';

const built = process.env.CREASE_WEB_SHIP_BUILT === '1';
const dir = process.env.CREASE_WEB_SHIP_DIR;

test('the shipped build has no creaseDebug', { skip: built ? false : 'no shipped build (build-web/) to check', timeout: 60000 }, async (t) => {
  await t.test('no file of it names the hook', () => {
    const files = shippedFiles(dir);
    assert.ok(files.some((f) => f.endsWith('.wasm')), `no .wasm among the shipped files ${files}`);
    const naming = files.filter((f) => readFileSync(f).includes('creaseDebug'));
    assert.deepEqual(naming, []);
  });

  await t.test('its page runs without the hook and without errors', async () => {
    const b = await openBrowser();
    try {
      await b.page.goto(b.url(b.cfg.shipPage), { waitUntil: 'load' });
      // Long enough for the launch scene to be running.
      await b.page.waitForTimeout(3000);
      assert.equal(await b.page.evaluate(() => typeof window.creaseDebug), 'undefined');
      assert.deepEqual(b.log.errors, []);
    } finally {
      printLog('shipped', b.log);
      saveText('shipped-console.txt', b.log.lines.join('\n') + '\n');
      await b.close();
    }
  });
});
