// What the browser test and the browser benchmark share: Debian's Chromium through puppeteer-core
// (installed into the cache folder by tools/web/install-deps.sh --test), a phone-sized page, and
// touches sent as the touch screen would.
import { createRequire } from 'node:module';
import path from 'node:path';

const modules = process.env.SL_NODE_MODULES;
if (!modules) throw new Error('SL_NODE_MODULES (the cache folder\'s npm/node_modules) is not set');
const require = createRequire(path.join(modules, 'noop.js'));
const puppeteer = require('puppeteer-core');

// WebGL 2 without a GPU: ANGLE over SwiftShader. --use-gl=swiftshader alone gives no WebGL 2.
export const CHROMIUM_ARGS = [
  '--headless=new', '--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required',
  '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-features=MediaRouter,OptimizationHints,Translate',
  '--window-size=800,360',
];
// A 2400x1080 phone held in landscape, at three device pixels to the CSS pixel.
export const PHONE = { width: 800, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function launch(profile) {
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', userDataDir: profile,
                            args: CHROMIUM_ARGS, headless: true, protocolTimeout: 120000 });
}

export async function openPage(browser, log) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('[pageerror] ' + e.message));
  return page;
}

// Waits until fn (run in the page) answers something truthy; returns it, or null at the timeout.
export async function until(page, fn, arg, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await page.evaluate(fn, arg).catch(() => null);
    if (v) return v;
    if (Date.now() > end) return null;
    await sleep(300);
  }
}

export const started = (page, ms) =>
  until(page, () => window.stuntlane && window.stuntlane.started && window.stuntlane.firstFrameMs, null, ms);

// A finger down and up on the centre of a named UI object, through the touch screen's events.
export async function tap(page, name) {
  const p = await until(page, (n) => window.stuntlane.objectPoint(n), name, 15000);
  if (!p) return false;
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
  await sleep(120);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
  return true;
}
