// Figures of the browser build for make bench: download sizes, page load to the first menu frame
// (cold: a new browser profile each time; warm: a reload, the service worker and cache filled),
// and frames per second of an idle menu and of level 1, in headless Chromium at a phone's size.
// Prints ROW lines (bench/run.sh's table); details go to stderr.
//   SL_NODE_MODULES=... node bench.mjs URL BUILD_DIR WORK_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, openPage, started, sleep } from './common.mjs';

const [URL_, BUILD, WORK] = process.argv.slice(2);
const RUNS = Number(process.env.SL_WEB_BENCH_RUNS || 3);
const row = (figure, value, goal = '-') => console.log(`ROW\t${figure}\t${value}\t-\t${goal}`);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mb = (n) => (n / 1e6).toFixed(2);

for (const [file, what, goal] of [['index.wasm', 'wasm', '< 3 MB gzip'], ['index.data', 'content pack', '< 4 MB gzip'],
                                  ['index.js', 'page script', '-']]) {
  const raw = fs.readFileSync(path.join(BUILD, file));
  const gz = zlib.gzipSync(raw, { level: 9 }).length;
  row(`web ${what} (${file}), raw (MB)`, mb(raw.length));
  row(`web ${what} (${file}), gzip -9 (MB)`, mb(gz), goal);
}

const log = [];
const cold = [], warm = [];
for (let i = 0; i < RUNS; i++) {
  const profile = path.join(WORK, `profile-${i}`);
  fs.rmSync(profile, { recursive: true, force: true });
  const browser = await launch(profile);
  const page = await openPage(browser, log);
  await page.goto(URL_, { waitUntil: 'load' });
  const c = await started(page, 60000);
  if (c) cold.push(c);
  // the service worker has to hold the files before a reload is the warm case
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, { timeout: 30000 }).catch(() => {});
  await sleep(500);
  await page.reload({ waitUntil: 'load' });
  const w = await started(page, 60000);
  if (w) warm.push(w);
  await browser.close();
}
console.error(`first menu frame, ms after navigation: cold ${cold.map(Math.round).join(', ')}; warm ${warm.map(Math.round).join(', ')}`);
row('web page load to first menu frame, cold (s)', cold.length ? (median(cold) / 1000).toFixed(2) : 'failed', '< 3');
row('web page load to first menu frame, warm (s)', warm.length ? (median(warm) / 1000).toFixed(2) : 'failed', '< 1.5');

async function fps(query, settle) {
  const profile = path.join(WORK, 'profile-fps');
  fs.rmSync(profile, { recursive: true, force: true });
  const browser = await launch(profile);
  const page = await openPage(browser, log);
  await page.goto(URL_ + query, { waitUntil: 'load' });
  let out = 'failed';
  if (await started(page, 60000)) {
    await sleep(settle);
    const f0 = await page.evaluate(() => [window.stuntlane.frames, performance.now()]);
    await sleep(5000);
    const f1 = await page.evaluate(() => [window.stuntlane.frames, performance.now()]);
    out = ((f1[0] - f0[0]) / ((f1[1] - f0[1]) / 1000)).toFixed(0);
  }
  await browser.close();
  return out;
}
row('web fps, idle menu, 2400x1080 (frames/s)', await fps('', 2000));
row('web fps, level 1 by the autopilot, 2400x1080 (frames/s)', await fps('?arg=--level&arg=1&autopilot', 6000));
const errors = log.filter((l) => l.startsWith('[pageerror]'));
if (errors.length) console.error('page errors:\n' + errors.join('\n'));
