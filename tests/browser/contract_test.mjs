// The seam's promises on the browser host, in a headless Chromium: the host-contract program
// (tests/support/host_contract.h) as the page's module, its screen read back from the canvas
// and judged by the same check as on the terminal, the window and the simulated host.
//   node contract_test.mjs CONTRACT_PAGE_DIR SCREEN_TEXT PLAYER_PY
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { close, launch, readScreen, serve, viewport } from './lib.mjs';

const [root, screenText, playerPath] = process.argv.slice(2).map((p) => path.resolve(p));
const scratch = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zeltran-contract-')), 'canvas.png');
const hangGuardMs = Number(process.env.ZT_TIMEOUT || 60) * 1000;

let rows = [];
let page;
const show = () => rows.map((r, i) => `${String(i + 1).padStart(2)}|${r}|`).join('\n');
async function waitForRow(row, pattern, what) {
  const until = Date.now() + hangGuardMs;
  for (;;) {
    rows = await readScreen(page, screenText, scratch);
    if (pattern.test(rows[row - 1])) return;
    if (Date.now() > until) throw new Error(`${what}: not seen; the screen:\n${show()}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const { server, url } = await serve(root);
const browser = await launch();
let failed = false;
try {
  page = await browser.newPage();
  await page.setViewport(viewport);
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.goto(url);
  await waitForRow(24, /^READY/, "the contract program's keys");
  await page.keyboard.type('abba');
  await waitForRow(23, /^KEYS: abba *$/, 'the first keys');
  await page.keyboard.type('1');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('F1');
  await waitForRow(23, /^KEYS: abba1\?\? *$/, 'the next keys');
  try {
    execFileSync('python3', [playerPath, 'contract', 'abba1??'], { input: rows.join('\n'), encoding: 'utf8', stdio: ['pipe', 'pipe', 'pipe'] });
  } catch (error) {
    throw new Error(`the contract's screen: ${error.stderr}\n${show()}`);
  }
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('end').hidden, { timeout: hangGuardMs });
  const endText = await page.$eval('#end', (e) => e.textContent);
  if (!endText.includes('The game has ended.')) throw new Error(`the end line reads "${endText}"`);
  console.log('ok: the page keeps the host contract');
} catch (error) {
  failed = true;
  console.log(`FAIL: ${error.message}`);
} finally {
  await close(browser);
  server.close();
  fs.rmSync(path.dirname(scratch), { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
