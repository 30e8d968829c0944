// The page's canvas at two sizes: a laptop's 1280 x 800 window and a phone's 390 x 844 at a
// device pixel ratio of 3. The canvas holds as many pixels as the screen shows of it (device
// pixels), the level selection screen reads back cell for cell, and every rung line of the
// board is as thick as every other.
//   node page_sizes.mjs BUILD_WEB_DIR SCREEN_TEXT
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { close, launch, pinClock, serve } from './lib.mjs';

const [root, screenText] = process.argv.slice(2).map((p) => path.resolve(p));
const here = path.dirname(fileURLToPath(import.meta.url));
const profiles = [path.join(here, 'rung_profiles.py'), path.join(here, '../e2e/rung_profiles.py')]
  .find((p) => fs.existsSync(p));
const scratch = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zeltran-sizes-')), 'canvas.png');
const hangGuardMs = Number(process.env.ZT_TIMEOUT || 60) * 1000;

const sizes = [
  { width: 1280, height: 800, deviceScaleFactor: 1 },
  { width: 390, height: 844, deviceScaleFactor: 3 },
];

const { server, url } = await serve(root);
const browser = await launch();
let failed = false;
try {
  for (const size of sizes) {
    const what = `${size.width}x${size.height} at ${size.deviceScaleFactor}x`;
    const page = await browser.newPage();
    await page.setViewport(size);
    await page.evaluateOnNewDocument(pinClock(10));
    await page.goto(url);
    const canvas = await page.$('#screen');
    let rows = [];
    let rect = '';
    const until = Date.now() + hangGuardMs;
    for (;;) {
      const got = await page.evaluate(() => {
        const c = document.getElementById('screen');
        const box = c.getBoundingClientRect();
        return { width: c.width, height: c.height, css: box.width, cssHeight: box.height, dpr: devicePixelRatio };
      });
      const want = Math.round(got.css * size.deviceScaleFactor);
      if (Math.abs(got.width - want) <= 1) {
        await canvas.screenshot({ path: scratch });
        rect = `0,0,${got.width},${got.height}`;
        const out = execFileSync(screenText, ['--rect', rect, '--columns', '40', scratch], {
          encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'],
        });
        rows = out.split('\n').slice(0, 25);
        if (/^SKILL {31}<F1>$/.test(rows[9] || '')) break;
      }
      if (Date.now() > until) throw new Error(`${what}: no level selection screen; canvas ${got.width}x${got.height} for ${got.css} CSS pixels at ${got.dpr}\n${rows.join('\n')}`);
      await new Promise((r) => setTimeout(r, 100));
    }
    for (const n of [8, 7, 6, 5, 4, 3, 1, 0]) {
      const line = rows[20 - 2 * n].slice(8, 33);
      if (line !== `∙────────── ${n} ──────────∙`) throw new Error(`${what}: rung ${n} reads '${rows[20 - 2 * n]}'`);
    }
    if (rows.some((r) => r.includes('?'))) throw new Error(`${what}: cells unmatched\n${rows.join('\n')}`);
    const inks = execFileSync('python3', [profiles, scratch, rect], { encoding: 'utf8' })
      .trim().split('\n').map((l) => Number(l.split(' ')[1]));
    const spread = Math.max(...inks) - Math.min(...inks);
    if (spread > 0.25) throw new Error(`${what}: the rungs differ in thickness: ${inks.join(' ')}`);
    console.log(`ok: ${what}: canvas ${rect.slice(4)} device pixels, read cell for cell, the rungs' ink ${inks.join(' ')}`);
    await page.close();
  }
} catch (e) {
  console.log(`FAIL: ${e.message}`);
  failed = true;
} finally {
  await close(browser);
  server.close();
}
process.exit(failed ? 1 : 0);
