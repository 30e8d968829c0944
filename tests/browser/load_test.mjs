// The page's loads going wrong, each served by a server of the test's own: a file missing or
// sent with the wrong type, a request never answered, the font sent with Content-Encoding:
// gzip, cut short or replaced by other bytes, the browser refusing to start the sound. Each
// says in one line what failed and what to do, or plays on.
//   node load_test.mjs BUILD_WEB_DIR
import fs from 'node:fs';
import path from 'node:path';
import { close, launch } from './lib.mjs';
import { listenToLog, site, spoken, until } from './site.mjs';

const root = path.resolve(process.argv[2]);
const hangGuardMs = Number(process.env.ZT_TIMEOUT || 60) * 1000;
const font = fs.readFileSync(path.join(root, 'default8x16.psf.gz'));

const missing = (request, response) => { response.writeHead(404); response.end(); };
const asText = (request, response, file) => {
  response.writeHead(200, { 'Content-Type': 'text/plain' });
  response.end(fs.readFileSync(file));
};
const never = () => {};  // the request is taken and never answered
const fontAs = (bytes, headers = {}) => (request, response) => {
  response.writeHead(200, { 'Content-Type': 'application/octet-stream', ...headers });
  response.end(bytes);
};
const serveAll = 'every file of the page';
const again = 'check the connection and reload';

// What each fault is, what the server does, and what the page says in its one line (a
// string) or does (a function of the page that resolves once it has done it).
const cases = [
  ['page.js missing', { 'page.js': missing }, `ZELTRAN cannot start: page.js is missing on the server (HTTP 404): the site must serve ${serveAll}.`],
  ['page.js as text/plain', { 'page.js': asText }, 'ZELTRAN cannot start: page.js is served as text/plain: the server must send .js files as text/javascript.'],
  ['page.js never answered', { 'page.js': never }, `ZELTRAN cannot start: page.js: no answer from the server after 20 s; ${again}.`],
  ['zeltran.js missing', { 'zeltran.js': missing }, `ZELTRAN cannot start: zeltran.js is missing on the server (HTTP 404): the site must serve ${serveAll}.`],
  ['zeltran.js as text/plain', { 'zeltran.js': asText }, 'ZELTRAN cannot start: zeltran.js is served as text/plain: the server must send .js files as text/javascript.'],
  ['zeltran.wasm missing', { 'zeltran.wasm': missing }, `ZELTRAN cannot start: zeltran.wasm is missing on the server (HTTP 404): the site must serve ${serveAll}.`],
  ['the font never answered', { 'default8x16.psf.gz': never }, `ZELTRAN cannot start: default8x16.psf.gz: no answer from the server after 20 s; ${again}.`],
  ['the font cut short', { 'default8x16.psf.gz': fontAs(font.subarray(0, font.length >> 1)) },
    'ZELTRAN cannot start: the font file default8x16.psf.gz is damaged (its compressed data does not decode): the site must serve a whole copy.'],
  ['the font replaced by other bytes', { 'default8x16.psf.gz': fontAs(Buffer.from('<html>not found</html>')) },
    "ZELTRAN cannot start: the font file default8x16.psf.gz is not a gzip'd PC font: the site must serve the one the page was built with."],
  ['the font sent with Content-Encoding: gzip', { 'default8x16.psf.gz': fontAs(font, { 'Content-Encoding': 'gzip' }) },
    (page) => until('the level screen', () => spoken(page), (l) => l.some((s) => s.startsWith('Level selection')), hangGuardMs)],
  ['speaker.wasm missing', { 'speaker.wasm': missing }, async (page) => {
    await until('the level screen', () => spoken(page), (l) => l.some((s) => s.startsWith('Level selection')), hangGuardMs);
    const said = await page.$eval('#notice', (n) => n.textContent);
    const expected = `No sound: speaker.wasm is missing on the server (HTTP 404): the site must serve ${serveAll}.`;
    if (said !== expected) throw new Error(`the notice reads "${said}", not "${expected}"`);
  }],
  ['the sound refused by the browser', {}, async (page) => {
    await until('the level screen', () => spoken(page), (l) => l.some((s) => s.startsWith('Level selection')), hangGuardMs);
    await page.keyboard.press('F1');  // a key: the level screen's beeps ask for the sound
    await until('skill 2', () => spoken(page), (l) => l.includes('Skill 2, 3 digits.'), hangGuardMs);
    const said = await until('the notice', () => page.$eval('#notice', (n) => n.textContent), (t) => t !== '', hangGuardMs);
    const expected = 'No sound yet: the browser did not let the page start its sound (refused for the test); a key or a tap tries again.';
    if (said !== expected) throw new Error(`the notice reads "${said}", not "${expected}"`);
    // Many beeps later, still the one line and no rejection left unhandled.
    const beeps = await page.evaluate(() => window.zeltranSpeaker.sent);
    await page.waitForFunction((n) => window.zeltranSpeaker.sent > n + 10, { timeout: hangGuardMs }, beeps);
    const unhandled = await page.evaluate(() => window.zeltranUnhandled);
    if (unhandled) throw new Error(`${unhandled} rejections left unhandled`);
  }, () => {
    AudioContext.prototype.resume = () => Promise.reject(new DOMException('refused for the test', 'NotAllowedError'));
  }],
];

let failures = 0;
const browser = await launch();
const sites = [];
try {
  await Promise.all(cases.map(async ([what, faults, expected, before]) => {
    const s = await site(root, faults);
    sites.push(s);
    const page = await browser.newPage();
    await listenToLog(page);
    await page.evaluateOnNewDocument(() => {
      window.zeltranUnhandled = 0;
      window.addEventListener('unhandledrejection', () => ++window.zeltranUnhandled);
    });
    if (before) await page.evaluateOnNewDocument(before);
    // A page that never arrives whole does not end its load: only the others are waited for.
    const loading = page.goto(s.url).catch(() => {});
    try {
      if (typeof expected === 'function') {
        await loading;
        await expected(page);
        console.log(`ok: ${what}: the page plays on`);
        return;
      }
      await page.waitForFunction(() => !document.getElementById('end')?.hidden, { polling: 200, timeout: hangGuardMs });
      const said = await page.$eval('#end', (e) => e.innerText.trim());
      if (said !== expected) throw new Error(`the page says "${said}", not "${expected}"`);
      console.log(`ok: ${what}: "${said}"`);
    } catch (error) {
      failures++;
      console.log(`FAIL: ${what}: ${error.message}`);
    }
  }));
} finally {
  await close(browser);
  for (const s of sites) await s.stop().catch(() => {});
}
process.exit(failures ? 1 : 0);
