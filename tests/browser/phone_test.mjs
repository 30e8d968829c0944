// The page on a phone and on the train: Chromium's phone emulation (390 x 844, touch, device
// pixel ratio 3), a whole game won by tapping the page's keys alone in portrait and in
// landscape, the keys inside the screen and thumb-sized, the screen reader's log through the
// game, axe-core's report; keys that stay in the game; the page loading and playing with the
// network gone, and a rebuilt page replacing the kept one.
//   node phone_test.mjs BUILD_WEB_DIR SCREEN_TEXT      (ZT_SOURCE_DIR: the source tree)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { close, launch } from './lib.mjs';
import { canvasRows, halfPeriodsHeard, heardRefusedTone, listenToLog, site, spoken, until } from './site.mjs';

const [root, screenText] = process.argv.slice(2).map((p) => path.resolve(p));
const sourceDir = path.resolve(process.env.ZT_SOURCE_DIR || path.join(root, '..', '..', '..'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zeltran-phone-'));
const scratch = path.join(work, 'canvas.rgba');
const hangGuardMs = Number(process.env.ZT_TIMEOUT || 60) * 1000;
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const portrait = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const landscape = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

let failures = 0;
function pass(what) { console.log(`ok: ${what}`); }
class Failure extends Error {}
function fail(what) { throw new Failure(what); }

const rowsOf = (page) => canvasRows(page, screenText, scratch);
const show = (rows) => rows.map((r, i) => `${String(i + 1).padStart(2)}|${r}|`).join('\n');
async function waitScreen(page, what, condition) {
  try {
    return await until(what, () => rowsOf(page), condition, hangGuardMs);
  } catch {
    fail(`${what}: not seen on the canvas; it shows:\n${show(await rowsOf(page))}`);
  }
}
async function waitSaid(page, what, condition) {
  try {
    return await until(what, () => spoken(page), condition, hangGuardMs);
  } catch {
    fail(`${what}: not said; the log:\n${(await spoken(page)).join('\n')}`);
  }
}
const saidFrom = (from, pattern) => (lines) => lines.slice(from).some((l) => pattern.test(l));

async function tap(page, code) {
  const box = await (await page.$(`#pad button[data-code="${code}"]`)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

async function openPage(browser, viewport, url) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await listenToLog(page);
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') console.log(`console: ${m.text()}`); });
  await page.goto(url);
  return page;
}

// Every key inside the viewport and at least 44 CSS px each way, the screen whole and clear
// of them: beside them in landscape, above them in portrait.
async function checkLayout(page, viewport, what) {
  const boxes = await page.$$eval('#pad button, #sound', (buttons) => buttons.map((b) => {
    const r = b.getBoundingClientRect();
    return { name: b.getAttribute('aria-label') || b.textContent, x: r.x, y: r.y, w: r.width, h: r.height };
  }));
  const screen = await page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  if (boxes.length !== 17) fail(`${what}: ${boxes.length} buttons, not 16 keys and the sound button`);
  const inside = (b) => b.x >= 0 && b.y >= 0 && b.x + b.w <= viewport.width + 0.5 && b.y + b.h <= viewport.height + 0.5;
  for (const b of [...boxes, { name: 'the screen', ...screen }]) {
    if (!inside(b)) fail(`${what}: ${b.name} at ${JSON.stringify(b)} is not inside the ${viewport.width} x ${viewport.height} viewport`);
  }
  for (const b of boxes) if (b.w < 44 || b.h < 44) fail(`${what}: ${b.name} is ${b.w} x ${b.h} CSS px, under 44`);
  const pad = boxes.slice(0, 16);
  const overlaps = pad.filter((b) => b.x < screen.x + screen.w && b.x + b.w > screen.x && b.y < screen.y + screen.h && b.y + b.h > screen.y);
  if (overlaps.length) fail(`${what}: keys over the screen: ${overlaps.map((b) => b.name).join(', ')}`);
  if (screen.w < viewport.width * (viewport.isLandscape ? 0.55 : 0.99)) fail(`${what}: the screen is only ${screen.w} px wide`);
  const smallest = Math.min(...boxes.map((b) => Math.min(b.w, b.h)));
  pass(`${what}: 16 keys and the sound button inside the viewport, the smallest side ${smallest.toFixed(0)} px, the screen ${screen.w.toFixed(0)} x ${screen.h.toFixed(0)} clear of them`);
}

async function checkAxe(page, what) {
  await page.addScriptTag({ content: axeSource });
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`));
  if (violations.length) fail(`${what}: axe-core reports:\n${violations.join('\n')}`);
  pass(`${what}: axe-core reports no violation`);
}

// Digits in common (each digit of the code counted once) and digits in place.
function score(code, guess) {
  let exact = 0, common = 0;
  const inCode = Array(10).fill(0), inGuess = Array(10).fill(0);
  for (let i = 0; i < code.length; i++) {
    if (code[i] === guess[i]) exact++;
    inCode[code[i]]++;
    inGuess[guess[i]]++;
  }
  for (let d = 0; d < 10; d++) common += Math.min(inCode[d], inGuess[d]);
  return [common, exact];
}

// From the level selection screen at skill 1: a 2-digit game to the win by tapping alone, each
// guess the first code that agrees with every result said so far. Checks every line the log
// says on the way against the game as it went.
async function tapGameToWin(page, what) {
  const from = (await spoken(page)).length;
  await tap(page, 'F5');
  await waitSaid(page, `${what}: the game`, saidFrom(from, /^Game at skill 1: find a code of 2 digits\. Turn 1\.$/));
  let candidates = Array.from({ length: 100 }, (_, c) => String(c).padStart(2, '0'));
  const guesses = [];
  for (let turn = 1; ; turn++) {
    if (turn > 20) fail(`${what}: no win in 20 turns`);
    const guess = candidates[0];
    guesses.push(guess);
    const mark = (await spoken(page)).length;
    if (turn === 1) {  // a slip put right
      await tap(page, 'Digit9');
      await waitSaid(page, `${what}: the slip`, saidFrom(mark, /^Guess: 9\.$/));
      await tap(page, 'Backspace');
      await waitSaid(page, `${what}: the slip erased`, saidFrom(mark, /^Guess: empty\.$/));
    }
    await tap(page, `Digit${guess[0]}`);
    await waitSaid(page, `${what}: ${guess[0]} typed`, saidFrom(mark, new RegExp(`^Guess: ${guess[0]}\\.$`)));
    await tap(page, `Digit${guess[1]}`);
    await waitSaid(page, `${what}: ${guess} typed`, saidFrom(mark, new RegExp(`^Guess: ${guess[0]} ${guess[1]}\\.$`)));
    await tap(page, 'Enter');
    const lines = await waitSaid(page, `${what}: the result of ${guess}`, saidFrom(mark, new RegExp(`^Turn ${turn}: `)));
    const result = lines.slice(mark).find((l) => l.startsWith(`Turn ${turn}: `));
    const m = /^Turn \d+: (\d) digits in the code, (\d) in place\.( You have won in (\d+) turns?!)?$/.exec(result);
    if (!m) fail(`${what}: the result reads "${result}"`);
    if (m[3]) {
      if (Number(m[4]) !== turn || m[1] !== '2' || m[2] !== '2') fail(`${what}: the win reads "${result}" at turn ${turn}`);
      break;
    }
    const rows = await rowsOf(page);
    if (!rows[23].startsWith(` LAST: [${guess}]`)) fail(`${what}: the canvas does not show the last guess:\n${show(rows)}`);
    candidates = candidates.filter((c) => score(c, guess).join() === `${m[1]},${m[2]}`);
    if (candidates.length === 0) fail(`${what}: no code agrees with what the log said`);
  }
  await waitSaid(page, `${what}: the replay menu`, saidFrom(from, /^F5 plays again, F1 changes the level\.$/));
  await waitScreen(page, `${what}: the replay menu on the canvas`, (r) => r[10].startsWith('AGAIN'));
  // Every result said agrees with the code found.
  const code = guesses[guesses.length - 1];
  const said = (await spoken(page)).slice(from);
  for (const [i, guess] of guesses.entries()) {
    const [common, exact] = score(code, guess);
    const expected = i === guesses.length - 1
      ? `Turn ${i + 1}: 2 digits in the code, 2 in place. You have won in ${i + 1} ${i ? 'turns' : 'turn'}!`
      : `Turn ${i + 1}: ${common} digits in the code, ${exact} in place.`;
    if (!said.includes(expected)) fail(`${what}: "${expected}" not said; the log:\n${said.join('\n')}`);
  }
  pass(`${what}: a 2-digit game won by tapping alone in ${guesses.length} ${guesses.length === 1 ? "guess" : "guesses"}, each turn's result said (${said.length} lines)`);
  return said;
}

// The level screen, with the skill back at 1 from wherever it stands, by tapping F1.
async function toSkillOne(page) {
  for (;;) {
    const said = (await spoken(page)).filter((l) => /^(Level selection: skill|Skill) \d/.test(l));
    const skill = Number(/skill (\d)|Skill (\d)/.exec(said[said.length - 1]).slice(1).find(Boolean));
    if (skill === 1) return;
    const before = (await spoken(page)).length;
    await tap(page, 'F1');
    await waitSaid(page, 'the skill stepped', (lines) => lines.length > before && /^Skill \d/.test(lines[lines.length - 1]));
  }
}

// A copy of the page, which the test rebuilds.
const served = path.join(work, 'site');
fs.cpSync(root, served, { recursive: true, filter: (f) => !/CMake|Makefile|cmake_install/.test(path.basename(f)) });
const server = await site(served);
const browser = await launch();
try {
  // Portrait: the layout, a held key, a whole game by tapping, the screen reader's log.
  let page = await openPage(browser, portrait, server.url);
  await waitSaid(page, 'the level selection screen', (l) => l.some((s) => s.startsWith('Level selection: skill 1')));
  const title = (await spoken(page))[0];
  if (title !== 'ZELTRAN. I am programmed to beat you.') fail(`the log opens with "${title}"`);
  await waitScreen(page, 'the level selection screen on the canvas', (r) => r[9].startsWith('SKILL'));
  await checkLayout(page, portrait, 'portrait');
  if (await page.$eval('#hint', (h) => h.offsetParent !== null)) fail('the line of F-keys shows on a phone');
  await checkAxe(page, 'the phone page');
  // Installable: what Chromium itself finds against its manifest (Lighthouse's old check).
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length) fail(`not installable: ${JSON.stringify(installabilityErrors)}`);
  const manifest = JSON.parse((await cdp.send('Page.getAppManifest')).data);
  if (manifest.display !== 'standalone' || manifest.theme_color !== '#000000') fail(`the manifest: ${JSON.stringify(manifest)}`);
  pass('installable: Chromium finds no installability error in the manifest');

  // The sound button: off, the game goes on and nothing is sent to the speaker; still off
  // after a reload (the visit goes on); on again, the beeps are back.
  const soundLabel = () => page.$eval('#sound', (b) => b.textContent);
  if (await soundLabel() !== 'Sound on') fail(`the sound button reads "${await soundLabel()}" at first`);
  await tap(page, 'F1');
  await page.waitForFunction(() => window.zeltranSpeaker.sent > 0, { timeout: hangGuardMs });
  const soundBox = await (await page.$('#sound')).boundingBox();
  await page.touchscreen.tap(soundBox.x + soundBox.width / 2, soundBox.y + soundBox.height / 2);
  if (await soundLabel() !== 'Sound off') fail('the sound button does not turn the sound off');
  let sent = await page.evaluate(() => window.zeltranSpeaker.sent);
  let mark = (await spoken(page)).length;
  await tap(page, 'F1');
  await waitSaid(page, 'skill 3 with the sound off', saidFrom(mark, /^Skill 3,/));
  await tap(page, 'F1');
  await waitSaid(page, 'skill 4 with the sound off', saidFrom(mark, /^Skill 4,/));
  if (await page.evaluate(() => window.zeltranSpeaker.sent) !== sent) fail('tones sent to the speaker with the sound off');
  await page.reload();
  await waitSaid(page, 'the level screen after a reload', (l) => l.some((x) => x.startsWith('Level selection')));
  if (await soundLabel() !== 'Sound off') fail('the sound is on again after a reload');
  await page.touchscreen.tap(soundBox.x + soundBox.width / 2, soundBox.y + soundBox.height / 2);
  sent = await page.evaluate(() => window.zeltranSpeaker.sent);
  await page.waitForFunction((n) => window.zeltranSpeaker.sent > n, { timeout: hangGuardMs }, sent);
  if (await soundLabel() !== 'Sound on') fail('the sound button does not turn the sound on');
  pass('the sound button: off (the game going on, nothing sent to the speaker), kept through a reload, on again');

  // F1 held: the skill steps once, then again at the keyboard's repeat.
  const box = await (await page.$('#pad button[data-code="F1"]')).boundingBox();
  const heldFrom = (await spoken(page)).length;
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  await waitSaid(page, 'F1 held repeating', (l) => l.slice(heldFrom).filter((s) => /^Skill/.test(s)).length >= 3);
  await page.touchscreen.touchEnd();
  pass('F1 held steps the skill again and again');
  await toSkillOne(page);
  const portraitSaid = await tapGameToWin(page, 'portrait');
  if (!portraitSaid.some((l) => l === 'Guess: empty.')) fail('the erased guess was not said');

  // Give up, by tapping Esc: the answer is said.
  let from = (await spoken(page)).length;
  await tap(page, 'F5');
  await waitSaid(page, 'the second game', saidFrom(from, /^Game at skill 1/));
  await tap(page, 'Escape');
  const gaveUp = await waitSaid(page, 'the answer', saidFrom(from, /^You gave up\. The code was \d \d\.$/));
  const rows = await waitScreen(page, 'the answer on the canvas', (r) => /^ANSWER: \d\d/.test(r[23]));
  const answer = rows[23].slice(8, 10).split('').join(' ');
  if (!gaveUp.includes(`You gave up. The code was ${answer}.`)) fail(`the answer said is not the one shown (${answer})`);
  pass('Esc tapped gives up, and the answer said is the one shown');
  await checkAxe(page, 'the phone page after a game');
  await page.close();

  // Landscape: the keys beside the screen, and a game by tapping there too.
  page = await openPage(browser, landscape, server.url);
  await waitSaid(page, 'the level selection screen in landscape', (l) => l.some((s) => s.startsWith('Level selection: skill 1')));
  await checkLayout(page, landscape, 'landscape');
  const side = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().right <= document.getElementById('pad').getBoundingClientRect().left);
  if (!side) fail('landscape: the keys are not beside the screen');
  await tapGameToWin(page, 'landscape');
  await page.close();

  // A keyboard: Tab, F3, F6, F10 and Alt+letter in a game are refused keys with their tone, the
  // focus stays on the game and the next digit lands; Alt+Space on the level screen is Space.
  page = await openPage(browser, { width: 720, height: 600 }, server.url);
  await page.evaluate(() => {
    window.zeltranBlocks = null;
    window.zeltranSpeaker.setTap((frame, samples) => {
      if (window.zeltranBlocks) window.zeltranBlocks.push({ frame, samples: Array.from(samples) });
    });
    window.zeltranKept = [];
    window.addEventListener('keydown', (e) => window.zeltranKept.push([e.code, e.defaultPrevented]));
  });
  await waitSaid(page, 'the level screen', (l) => l.some((s) => s.startsWith('Level selection')));
  if (await page.$eval('#pad', (p) => p.offsetParent !== null)) fail('the touch keys show on a desktop');
  await checkAxe(page, 'the desktop page');
  // The first key of the visit wakes the sound after it has gone to the game: the level
  // screen's next beep is heard, at least half of it (a tone of 66 steps).
  await page.evaluate(() => { window.zeltranBlocks = []; window.zeltranSpeaker.heardLog = []; });
  from = (await spoken(page)).length;
  await page.keyboard.press('F1');
  await waitSaid(page, 'skill 2', saidFrom(from, /^Skill 2, 3 digits\.$/));
  await page.waitForFunction(() => window.zeltranSpeaker.heardLog.length >= 4, { timeout: hangGuardMs });
  const beep = await page.evaluate(() => window.zeltranSpeaker.heardLog[0]);
  const beepHalves = Math.floor((2 * 66 * 2048) / beep.divisor);
  try {
    await until('the first beep', () => page.evaluate(() => window.zeltranBlocks), (b) => halfPeriodsHeard(b, beep.divisor) >= beepHalves / 2, hangGuardMs);
  } catch {
    fail(`the first beep after the first key (divisor ${beep.divisor}) is not heard`);
  }
  pass(`the first key's beep is heard (${(1193182 / beep.divisor).toFixed(0)} Hz)`);
  for (let skill = 3; skill <= 8; skill++) {  // and back to skill 1
    const mark = (await spoken(page)).length;
    await page.keyboard.press('F1');
    await waitSaid(page, `skill ${skill % 8 || 1}`, saidFrom(mark, new RegExp(`^Skill ${skill % 8 || 1},`)));
  }
  from = (await spoken(page)).length;
  await page.keyboard.press('F5');
  await waitSaid(page, 'a game', saidFrom(from, /^Game at skill/));
  const refused = [['Tab'], ['F3'], ['F6'], ['F10'], ['KeyQ', 'Alt'], ['KeyM', 'Alt']];
  let typed = '';
  for (const [key, modifier] of refused) {
    const name = modifier ? `${modifier}+${key}` : key;
    const quiets = await page.evaluate(() => { window.zeltranBlocks = []; return window.zeltranSpeaker.quiets; });
    if (modifier) await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    if (modifier) await page.keyboard.up(modifier);
    await page.waitForFunction((n) => window.zeltranSpeaker.quiets > n, { polling: 100, timeout: hangGuardMs }, quiets);
    const blocks = await page.evaluate(() => window.zeltranBlocks);
    if (!heardRefusedTone(blocks)) fail(`${name}: no refused key's tone (100 Hz) in the speaker's output`);
    if (!(await page.evaluate(() => document.activeElement === document.getElementById('screen')))) fail(`${name} took the focus from the game`);
    const mark = (await spoken(page)).length;
    const digit = typed.length === 0 ? '4' : '';
    if (digit) {
      await page.keyboard.press(digit);
      typed = digit;
      await waitSaid(page, `the digit after ${name}`, saidFrom(mark, /^Guess: 4\.$/));
    } else {
      await page.keyboard.press('Backspace');
      await waitSaid(page, `Backspace after ${name}`, saidFrom(mark, /^Guess: empty\.$/));
      typed = '';
    }
  }
  const kept = await page.evaluate(() => window.zeltranKept);
  const leaked = kept.filter(([, prevented]) => !prevented);
  if (leaked.length) fail(`keys left to the browser: ${JSON.stringify(leaked)}`);
  pass('Tab, F3, F6, F10, Alt+Q and Alt+M: each a refused key with its tone, the focus kept, the next key landing');
  from = (await spoken(page)).length;
  await page.keyboard.press('Escape');
  await waitSaid(page, 'the replay menu', saidFrom(from, /^F5 plays again/));
  await page.keyboard.press('F1');
  await waitSaid(page, 'the level screen again', saidFrom(from, /^Level selection/));
  await page.keyboard.down('Alt');
  await page.keyboard.press('Space');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => !document.getElementById('end').hidden, { timeout: hangGuardMs });
  pass('Alt+Space is Space: it quits on the level selection screen');
  await page.close();

  // Offline: once loaded, the page plays with the network gone.
  page = await openPage(browser, portrait, server.url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: hangGuardMs });
  await waitSaid(page, 'the level screen', (l) => l.some((s) => s.startsWith('Level selection')));
  const offline = async () => {
    await page.setOfflineMode(true);
    await server.stop();
    await page.reload();
    await waitSaid(page, 'the level screen with no network', (l) => l.some((s) => s.startsWith('Level selection')));
    await waitScreen(page, 'the level screen on the canvas with no network', (r) => r[9].startsWith('SKILL'));
  };
  await offline();
  const from2 = (await spoken(page)).length;
  await tap(page, 'F5');
  await waitSaid(page, 'a game offline', saidFrom(from2, /^Game at skill/));
  pass('with the network gone the page loads from its copy and plays');

  // A rebuilt page: the next visit gets it, and the copy kept for the train is the new one.
  const old = await page.evaluate(() => caches.keys());
  fs.appendFileSync(path.join(served, 'screen-words.js'), '\n// rebuilt\n');
  const worker = fs.readFileSync(path.join(served, 'sw.js'), 'utf8');
  const files = [...worker.match(/^const files = \[(.*)\];$/m)[1].matchAll(/'([^']+)'/g)].map((m) => m[1]);
  execFileSync('cmake', [`-DDIR=${served}`, `-DTEMPLATE=${path.join(sourceDir, 'src/host/browser/sw.js')}`,
    `-DFILES=${files.join(',')}`, '-P', path.join(sourceDir, 'src/host/browser/stamp_worker.cmake')]);
  const rebuilt = fs.readFileSync(path.join(served, 'sw.js'), 'utf8');
  if (rebuilt === worker) fail('the rebuilt page has the same service worker');
  await server.start();
  await page.setOfflineMode(false);
  await page.reload();
  await waitSaid(page, 'the level screen online again', (l) => l.some((s) => s.startsWith('Level selection')));
  const version = /^const version = '(\w+)';$/m.exec(rebuilt)[1];
  await page.waitForFunction(async (v) => {
    const keys = await caches.keys();
    return keys.length === 1 && keys[0] === `zeltran-${v}`;
  }, { polling: 200, timeout: hangGuardMs }, version);
  await offline();
  const words = await page.evaluate(async () => (await fetch('screen-words.js')).text());
  if (!words.endsWith('// rebuilt\n')) fail('offline after the rebuild, the page is the old one');
  pass(`a rebuilt page replaces the kept one (${old.join(', ')} gave way to zeltran-${version})`);
  await page.close();
} catch (error) {
  failures++;
  console.log(`FAIL: ${error instanceof Failure ? error.message : error.stack}`);
} finally {
  await close(browser);
  await server.stop().catch(() => {});
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failures ? 1 : 0);
