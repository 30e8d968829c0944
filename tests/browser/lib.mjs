// What the browser tests and the browser benchmark share: a static server for the page, a
// headless Chromium, and the canvas read back into text.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.gz': 'application/octet-stream',
};

// Serves a directory on 127.0.0.1 at a free port, as any static hosting would.
export async function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zeltran-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
    '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    ignoreDefaultArgs: true,
    protocolTimeout: 120000,
  });
  browser.profile = profile;
  return browser;
}

export async function close(browser) {
  await browser.close();
  fs.rmSync(browser.profile, { recursive: true, force: true });
}

// The page's clock pinned to a time of day (local), running from the moment the page loads,
// so that the title's pacing does not depend on the hour of the run.
export function pinClock(hours) {
  return `{
    const at = new Date(); at.setHours(${hours}, 0, 0, 0);
    const base = at.getTime() - performance.now();
    Date.now = () => base + performance.now();
  }`;
}

// The canvas as the page shows it, read back into text with the font. The page is given a
// viewport in which the canvas is 720 x 540: the PC's 4:3 shape, each dot row drawn one or two
// times by the sharp scaling.
export const viewport = { width: 720, height: 600 };
export async function readScreen(page, screenText, scratch, columns = 40) {
  const canvas = await page.$('#screen');
  const box = await canvas.boundingBox();
  if (Math.round(box.width) !== 720 || Math.round(box.height) !== 540) {
    throw new Error(`the canvas is shown at ${box.width} x ${box.height}, not 720 x 540`);
  }
  await canvas.screenshot({ path: scratch });
  const out = execFileSync(screenText, ['--rect', '0,0,720,540', '--columns', String(columns), scratch], {
    encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'],
  });
  return out.split('\n').slice(0, 25);
}
