// The browser build in Debian's Chromium, headless, at a phone's size: consent, career, the first
// level card, the autopilot riding level 1 to the complete panel, progress surviving a reload and
// a browser restart, the second tab's lock, the page with no network, screenshots not blank.
//   SL_NODE_MODULES=... node test.mjs URL OUTDIR        (tools/web/test.sh serves and runs it)
import fs from 'node:fs';
import path from 'node:path';
import { launch, openPage, until, started, tap, sleep, PHONE } from './common.mjs';

const [URL_, OUT] = process.argv.slice(2);
if (!URL_ || !OUT) { console.error('usage: node test.mjs URL OUTDIR'); process.exit(2); }
const PROFILE = path.join(OUT, 'profile');
fs.rmSync(OUT, { recursive: true, force: true });
fs.mkdirSync(OUT, { recursive: true });

let failed = 0;
function check(ok, what, detail) {
  if (!ok) failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail !== undefined ? ': ' + detail : ''}`);
  return ok;
}
const log = [];
const dump = (page) => page.evaluate(() => window.stuntlane.stateDump());
const pref = (d, key) => (d && d.prefs[key] ? d.prefs[key].value : undefined);

// Not blank: the picture has many colours and no single colour covers nearly all of it.
async function shot(page, name) {
  const file = path.join(OUT, name + '.png');
  const b64 = await page.screenshot({ path: file, encoding: 'base64' });
  fs.writeFileSync(file, Buffer.from(b64, 'base64'));
  const look = await page.evaluate(async (data) => {
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + data)).blob());
    const c = new OffscreenCanvas(img.width, img.height), g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data, counts = new Map();
    let n = 0;
    for (let i = 0; i < px.length; i += 4 * 97) {
      const k = (px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4);
      counts.set(k, (counts.get(k) || 0) + 1);
      n++;
    }
    return { w: img.width, h: img.height, colours: counts.size, top: Math.max(...counts.values()) / n };
  }, b64);
  check(look.w === 2400 && look.h === 1080 && look.colours >= 12 && look.top < 0.9, `screenshot ${name}.png is a phone-sized picture, not blank`,
        `${look.w}x${look.h}, ${look.colours} colours, the commonest ${(look.top * 100).toFixed(0)}%`);
}

let browser = await launch(PROFILE);
let page = await openPage(browser, log);
try {
  // ---- the first visit: menu, consent, career, level 1 by the autopilot
  await page.goto(URL_ + '?autopilot', { waitUntil: 'load' });
  const first = await started(page, 90000);
  check(!!first, 'the game starts and draws its first frame', first ? `${first.toFixed(0)} ms after navigation` : 'timeout');
  const gl = log.find((l) => /OpenGL/.test(l)) || '';
  check(/OpenGL ES 3\.0/.test(gl) && /WebGL 2/.test(gl), 'the context is WebGL 2 (OpenGL ES 3.0)', gl);
  const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check(size[0] === 2400 && size[1] === 1080, 'the canvas has the phone\'s device pixels', size.join('x'));
  const touchAction = await page.evaluate(() => getComputedStyle(document.body).touchAction);
  check(touchAction === 'none', 'the page takes no scroll or zoom gestures', touchAction);
  await sleep(1500);
  await shot(page, 'menu-consent');

  check(await tap(page, 'Yes'), 'the consent dialog\'s Yes is tapped with a touch');
  const consent = await until(page, () => { const d = window.stuntlane.stateDump(); return d && d.prefs.ConsentAccepted; }, null, 10000);
  check(!!consent && consent.value === 1, 'consent is stored');
  await sleep(500);
  check(await tap(page, 'career'), 'career is tapped');
  await sleep(800);
  await shot(page, 'menu-levels');
  check(await tap(page, 'LevelCard1'), 'the first level card is tapped');
  const inLevel = await until(page, () => window.stuntlane.objectPoint('HUD'), null, 60000);
  check(!!inLevel, 'level 1 opens');
  const before = await dump(page);
  await sleep(8000);
  await shot(page, 'level-1');
  const shown = await until(page, () => window.stuntlane.objectPoint('LevelCompletePanel'), null, 300000);
  check(!!shown, 'the autopilot rides level 1 to the complete panel');
  // the panel counts its rows up; the autopilot ends the game a few seconds after the finish
  await sleep(1500);
  const complete = shown ? await dump(page) : null;
  if (complete) await shot(page, 'level-complete');
  const coins = pref(complete, 'coins'), unlocked = pref(complete, 'UnlockedLevel');
  check(coins > (pref(before, 'coins') || 0), 'the ride earned coins', `${pref(before, 'coins') || 0} -> ${coins}`);
  check(unlocked >= 2, 'level 2 is unlocked', unlocked);

  // ---- the save: coalesced after commits, done before the reload
  const saved = await until(page, () => window.stuntlane.saves > 0 && !window.stuntlane.savePending(), null, 10000);
  check(!!saved, 'the store was saved to IndexedDB', await page.evaluate(() => `${window.stuntlane.saves} saves`));

  // ---- a second tab is refused while the first holds the game
  const second = await openPage(browser, log);
  await second.goto(URL_, { waitUntil: 'load' });
  const locked = await until(second, () => window.stuntlane && window.stuntlane.status === 'locked' &&
                                          !document.getElementById('locked').hidden, null, 15000);
  check(!!locked, 'a second tab shows that the game is open elsewhere');
  check(!(await second.evaluate(() => window.stuntlane.started)), 'the second tab starts nothing');
  await second.screenshot({ path: path.join(OUT, 'second-tab.png') });
  await second.close();

  // ---- a reload keeps the progress
  await page.goto(URL_, { waitUntil: 'load' });
  const warm = await started(page, 60000);
  check(!!warm, 'the game starts again after a reload', warm ? `${warm.toFixed(0)} ms after navigation` : 'timeout');
  let d = await dump(page);
  check(pref(d, 'coins') === coins && pref(d, 'UnlockedLevel') === unlocked, 'the reload keeps coins and the unlocked level',
        `coins ${pref(d, 'coins')}, unlocked ${pref(d, 'UnlockedLevel')}`);
  check(pref(d, 'ConsentAccepted') === 1 && !(await page.evaluate(() => window.stuntlane.objectPoint('Yes'))),
        'the consent dialog is not asked again');

  // ---- the browser back gesture is the game's back key and the page stays
  await tap(page, 'career');
  await sleep(800);
  const beforeBack = await page.evaluate(() => [location.href, history.length]);
  await page.goBack({ timeout: 3000 }).catch(() => {});
  await sleep(800);
  const afterBack = await page.evaluate(() => [location.href, window.stuntlane.started]);
  check(afterBack[0] === beforeBack[0] && afterBack[1], 'the browser\'s back stays on the page', afterBack[0]);
  check(!(await page.evaluate(() => window.stuntlane.objectPoint('LevelCard1'))), 'and goes back from the level selection');

  // ---- progress to and from a file: the settings' export, a cut-short file refused, the export
  // imported back over a change made after it
  await page.goto(URL_, { waitUntil: 'load' });
  await started(page, 60000);
  await sleep(1500);
  await tap(page, 'setting');
  await until(page, () => window.stuntlane.objectPoint('TouchLayout'), null, 5000);
  await sleep(800);
  await shot(page, 'menu-settings');
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true });
  await sleep(800);
  await page.screenshot({ path: path.join(OUT, 'menu-settings-1280x720.png') });
  await page.setViewport(PHONE);
  await sleep(800);
  check(!!(await page.evaluate(() => window.stuntlane.objectPoint('ImportProgress'))), 'the settings show the progress import');
  await page.evaluate(() => {
    const sl = window.stuntlane, download = sl.downloadText;
    sl.downloadText = (name, text) => { sl.lastDownload = { name, text }; download(name, text); };
  });
  await tap(page, 'ExportProgress');
  await sleep(500);
  const exported = await page.evaluate(() => window.stuntlane.lastDownload);
  let values = null;
  try { values = JSON.parse(exported.text).values; } catch (e) { values = null; }
  check(!!values && values.coins && values.coins.value === coins, 'the export downloads the progress file',
        exported ? `${exported.name}, ${exported.text.length} bytes` : 'nothing');
  const large = pref(await dump(page), 'LargeText');
  await tap(page, 'LargeText');
  await sleep(300);
  const dialogs = [];
  page.on('dialog', (box) => { dialogs.push(box.message()); box.accept(); });
  const pick = async (name, text) => {
    const file = path.join(OUT, name);
    fs.writeFileSync(file, text);
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }), tap(page, 'ImportProgress')]);
    await chooser.accept([file]);
    await sleep(1500);
  };
  if (exported) {
    await pick('cut-short.json', exported.text.slice(0, exported.text.length >> 1));
    check(dialogs.some((m) => /cut-short\.json is damaged/.test(m)), 'a cut-short file is refused with why', dialogs.at(-1));
    check(pref(await dump(page), 'LargeText') !== large, 'and nothing was changed');
    await pick('progress.json', exported.text);
    check(dialogs.some((m) => /^Replace your progress/.test(m) && /\nLargeText: /.test(m)), 'the import shows what changes',
          (dialogs.at(-1) || '').split('\n').slice(0, 4).join(' | '));
    const back = await dump(page);
    check(pref(back, 'LargeText') === large && pref(back, 'coins') === coins, 'the import brings the exported progress back',
          `LargeText ${pref(back, 'LargeText')}, coins ${pref(back, 'coins')}`);
  }

  // ---- no network: the service worker serves the page
  await until(page, () => navigator.serviceWorker && navigator.serviceWorker.controller, null, 15000);
  await page.setOfflineMode(true);
  await page.goto(URL_, { waitUntil: 'load' }).catch((e) => log.push('[offline] ' + e.message));
  const offline = await started(page, 60000);
  check(!!offline, 'the game starts with no network after the first visit');
  await page.setOfflineMode(false);
  await shot(page, 'menu-offline');
} catch (e) {
  check(false, 'the test ran to its end', e.stack);
}

// ---- a browser restart keeps the progress
try {
  const coinsBefore = pref(await dump(page), 'coins');
  await page.evaluate(() => window.stuntlane.saveNow());
  await until(page, () => !window.stuntlane.savePending(), null, 10000);
  await browser.close();
  browser = await launch(PROFILE);
  page = await openPage(browser, log);
  await page.goto(URL_, { waitUntil: 'load' });
  check(!!(await started(page, 60000)), 'the game starts after a browser restart');
  const d = await dump(page);
  check(coinsBefore !== undefined && pref(d, 'coins') === coinsBefore, 'the browser restart keeps the coins', pref(d, 'coins'));
} catch (e) {
  check(false, 'the restart part ran to its end', e.stack);
}
await browser.close();

const errors = log.filter((l) => l.startsWith('[pageerror]'));
check(errors.length === 0, 'no page errors', errors.join(' | '));
fs.writeFileSync(path.join(OUT, 'console.log'), log.join('\n') + '\n');
console.log(failed ? `${failed} check(s) failed; the page's console is in ${OUT}/console.log` : 'all checks passed');
process.exit(failed ? 1 : 0);
