// How long a key takes from its keydown to the frame that shows it on the canvas: the first
// key of a visit (the one that ends the title's pause and lets the page start its sound)
// against the keys after it (digits and Backspace in a game's key loop). Each is the time
// from the event to the animation frame after the game's next paint; each visit in a browser
// of its own, as a player's first visit of the day finds it (the audio service not started).
//   node browser_first_key.mjs BUILD_WEB_DIR [VISITS]
import path from 'node:path';
import { close, launch, serve, viewport } from './lib.mjs';

const root = path.resolve(process.argv[2]);
const visits = Number(process.argv[3] || 5);
const laterKeys = 8;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// In the page: for a key sent while zeltranMeasure is set, the time from its keydown to the
// frame after the next paint; and the time of the last paint.
function watchKeys() {
  window.zeltranKeyTimes = [];
  window.zeltranMeasure = false;
  window.zeltranLastPaint = 0;
  let keyAt = null;
  window.addEventListener('keydown', (e) => { if (window.zeltranMeasure) keyAt = e.timeStamp; }, true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    window.zeltranLastPaint = performance.now();
    if (keyAt === null) return;
    const from = keyAt;
    keyAt = null;
    requestAnimationFrame(() => window.zeltranKeyTimes.push(performance.now() - from));
  };
}

async function measuredKey(page, key) {
  const n = await page.evaluate(() => { window.zeltranMeasure = true; return window.zeltranKeyTimes.length; });
  await page.keyboard.press(key);
  await page.waitForFunction((k) => window.zeltranKeyTimes.length > k, { timeout: 20000 }, n);
  await page.evaluate(() => { window.zeltranMeasure = false; });
}

const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const { server, url } = await serve(root);
try {
  const first = [], later = [];
  for (let visit = 0; visit < visits; visit++) {
    const browser = await launch();
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(watchKeys);
    await page.goto(url);
    await page.focus('#screen');
    // The title's pause: the banners drawn, and nothing painted for half a second since.
    await page.waitForFunction(() => window.zeltranLastPaint > 0 && performance.now() - window.zeltranLastPaint > 500,
      { polling: 50, timeout: 30000 });
    await measuredKey(page, 'x');
    await sleep(8000);  // the rest of the title, then the level selection screen
    await page.keyboard.press('F5');
    await sleep(1500);
    for (let k = 0; k < laterKeys; k++) {
      await measuredKey(page, k % 2 ? 'Backspace' : '1');
      await sleep(300);
    }
    const times = await page.evaluate(() => window.zeltranKeyTimes);
    first.push(times[0]);
    later.push(...times.slice(1));
    await close(browser);
  }
  console.log(`first key of a visit: ${first.map((t) => t.toFixed(1)).join(', ')} ms (median ${median(first).toFixed(1)})`);
  console.log(`later keys:           median ${median(later).toFixed(1)} ms, ${Math.min(...later).toFixed(1)} to ${Math.max(...later).toFixed(1)}`);
} finally {
  server.close();
}
