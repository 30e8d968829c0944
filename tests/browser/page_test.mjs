// The game's web page in a headless Chromium, from the title to the end: the screen read
// back from the canvas with the font, keys sent as the browser's own key events, and the
// sweep's tones taken from the speaker worklet's output. With ZT_VISIT=second the page is
// visited once first, so that the game plays as on every later visit.
//   node page_test.mjs PAGE_DIR SCREEN_TEXT PLAYER_PY
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { close, launch, pinClock, readScreen, serve, viewport } from './lib.mjs';

const [root, screenText, playerPath] = process.argv.slice(2).map((p) => path.resolve(p));
const scratch = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zeltran-page-')), 'canvas.png');
const hangGuardMs = Number(process.env.ZT_TIMEOUT || 60) * 1000;  // as the other drivers

let failures = 0;
function pass(what) { console.log(`ok: ${what}`); }
class Failure extends Error {}
function fail(what) { throw new Failure(what); }

let page;
let rows = [];
async function read(columns) {
  rows = await readScreen(page, screenText, scratch, columns);
  return rows;
}
function show() { return rows.map((r, i) => `${String(i + 1).padStart(2)}|${r}|`).join('\n'); }

// Reads the screen until the condition holds; the deadline only guards against a hang.
async function waitFor(what, condition, columns = 40) {
  const until = Date.now() + hangGuardMs;
  for (;;) {
    await read(columns);
    if (condition(rows)) return;
    if (Date.now() > until) fail(`${what}: not seen; the screen:\n${show()}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
const at = (row, column, text) => (r) => r[row - 1].startsWith(text, column - 1);
const anyRow = (pattern) => (r) => r.some((line) => pattern.test(line));
function expectAt(row, column, text) {
  if (!at(row, column, text)(rows)) fail(`row ${row} column ${column}: expected "${text}"; the screen:\n${show()}`);
}
function expectBand() {
  expectAt(1, 1, '                ZELTRAN');
  expectAt(2, 1, '      I AM PROGRAMMED TO BEAT YOU');
}

async function key(name, modifier) {
  if (modifier) await page.keyboard.down(modifier);
  await page.keyboard.press(name);
  if (modifier) await page.keyboard.up(modifier);
}

// The game player of every test that reads the screen as text (tests/support/player.py).
function player(args, input = '') {
  return execFileSync('python3', [playerPath, ...args], { input, encoding: 'utf8' }).trim();
}
const lamps = () => player(['lamps'], rows.join('\n'));

// Plays a 2-digit game to the win, each guess the first code that agrees with every result
// the lamps have shown. onGuess runs around each Enter (for the tone capture), told after it
// whether the guess won.
async function winTwoDigitGame(onGuess) {
  const history = [];
  for (let turn = 1; ; turn++) {
    if (turn > 20) fail('no win in 20 turns');
    await waitFor(`turn ${turn}`, (r) => /^TURN: (\d+) /.exec(r[2])?.[1] === String(turn) && at(25, 1, 'GUESS: [  ]')(r));
    let guess;
    try {
      guess = player(['next', '2', ...history]);
    } catch {
      fail(`no code agrees with the lamps: ${history.join(' ')}`);
    }
    if (turn === 2) {  // a slip put right
      await page.keyboard.type(guess[0]);
      await waitFor('the first digit typed', at(25, 1, `GUESS: [${guess[0]} ]`));
      await key('Backspace');
      await waitFor('the digit erased', at(25, 1, 'GUESS: [  ]'));
    }
    await page.keyboard.type(guess);
    await waitFor(`the guess ${guess} typed`, at(25, 1, `GUESS: [${guess}]`));
    await onGuess('before');
    const quiets = await page.evaluate(() => window.zeltranSpeaker.quiets);
    await key('Enter');
    // The sweep plays: the screen is read once it has ended, not while it sounds, so that
    // the reads do not hold up the page.
    await page.waitForFunction((n) => window.zeltranSpeaker.quiets > n, { polling: 250, timeout: hangGuardMs }, quiets);
    await waitFor(`the result of ${guess}`, (r) => /^TURN: (\d+) /.exec(r[2])?.[1] === String(turn + 1) || anyRow(/^AGAIN/)(r));
    await onGuess('after', anyRow(/^AGAIN/)(rows));
    if (anyRow(/^AGAIN/)(rows)) return turn;
    const result = lamps();
    if (result.includes('none')) fail(`lamps unreadable after ${guess}: ${result}\n${show()}`);
    expectAt(24, 1, ` LAST: [${guess}]`);
    history.push(`${guess}:${result.replace(' ', ':')}`);
  }
}

// The sweep: 18 tones of 66 steps each, 50 to 450 Hz and back, end to end. It may follow
// another tone without a gap (a reminder that was sounding when the guess went in). Where the
// page woke the game late, a tone is held on for whole steps before the next: the page's log
// of the tones it sent says by how many.
const sweepFrequencies = [];
for (let i = 0; i <= 8; i++) sweepFrequencies.push(50 * i + 50);
for (let i = 8; i >= 0; i--) sweepFrequencies.push(50 * i + 50);
const sweepDivisors = sweepFrequencies.map((f) => Math.floor(1193180 / f));

// Where the sweep's 18 tones begin in the page's log of the tones it sent, or -1.
function sweepStart(log) {
  return log.findIndex((_, i) => sweepDivisors.every((d, k) => log[i + k] && log[i + k].divisor === d && log[i + k].steps === 66));
}

function checkSweep(blocks, log) {
  const rate = 48000;
  const stepFrames = (2048 * rate) / 1193182;
  const frequencies = sweepFrequencies;
  const divisors = sweepDivisors;
  const first = sweepStart(log);
  if (first < 0) fail(`the page sent no sweep: ${JSON.stringify(log)}`);
  const toneSteps = divisors.map((_, k) => 66 + (k < 17 ? log[first + k + 1].holdSteps : 0));
  const toneFrom = toneSteps.map((_, k) => stepFrames * toneSteps.slice(0, k).reduce((a, b) => a + b, 0));
  const sweepFrames = stepFrames * toneSteps.reduce((a, b) => a + b, 0);
  const halfPeriods = frequencies.map((f) => (rate * Math.floor(1193180 / f)) / (2 * 1193182));
  const near = (gap, half) => Math.abs(gap - half) <= 0.3;

  // The runs: blocks that sound, frame after frame.
  const runs = [];
  for (const b of blocks) {
    const last = runs[runs.length - 1];
    if (last && last.start + last.samples.length === b.frame) last.samples.push(...b.samples);
    else runs.push({ start: b.frame, samples: [...b.samples] });
  }
  for (const run of runs) {
    const s = run.samples;
    const first = s.findIndex((v) => v !== 0);
    let last = s.length - 1;
    while (s[last] === 0) last--;
    // The edges: the run's start, then where the wave crosses zero, between samples.
    const edges = [first];
    for (let i = first; i < last; i++) {
      if ((s[i] > 0) !== (s[i + 1] > 0) && Math.abs(s[i] - s[i + 1]) > 0.05) edges.push(i + s[i] / (s[i] - s[i + 1]));
    }
    const gap = (j) => edges[j + 1] - edges[j];
    const j0 = edges.findIndex((_, j) => j + 1 < edges.length && near(gap(j), halfPeriods[0]));
    if (j0 < 0 || last - edges[j0] < toneFrom[17]) continue;

    // Where a pitch changes, the edge under way keeps its time and the next takes the new
    // spacing: the tone's end lies within one old half period before the first new spacing.
    let start = first, slack = 0;
    if (j0 > 0) {
      slack = gap(j0 - 1) / 2;
      start = edges[j0] - slack;
    }
    const length = last + 1 - start;
    if (Math.abs(length - sweepFrames) > 2 + slack) fail(`the sweep lasts ${length.toFixed(1)} frames, not ${sweepFrames.toFixed(1)}`);
    for (let k = 0; k < 18; k++) {
      const from = start + toneFrom[k], to = from + stepFrames * toneSteps[k];
      const inside = [];
      for (let j = 0; j + 1 < edges.length; j++) {
        if (edges[j] >= from + halfPeriods[k] + slack && edges[j + 1] <= to - 1) inside.push(gap(j));
      }
      if (inside.length === 0) fail(`tone ${k + 1}: no whole half period inside`);
      for (const g of inside) {
        if (!near(g, halfPeriods[k])) fail(`tone ${k + 1} (${frequencies[k]} Hz): a half period of ${g.toFixed(3)} frames, not ${halfPeriods[k].toFixed(3)}`);
      }
      if (k === 0 || frequencies[k] === frequencies[k - 1]) continue;
      const m = edges.findIndex((e, j) => e > from - halfPeriods[k - 1] && j + 1 < edges.length && near(gap(j), halfPeriods[k]));
      if (m < 1 || from > edges[m] + slack + 0.5 || from < edges[m] - gap(m - 1) - slack - 0.5) {
        fail(`tone ${k + 1} should begin at frame ${(from - start).toFixed(1)}; the pitch changes at ${m < 1 ? 'no edge' : (edges[m] - start).toFixed(1)}`);
      }
    }
    return length;
  }
  fail(`no sweep among the runs: ${runs.map((r) => `${r.samples.length} frames at ${r.start}`).join(', ')}`);
}

const { server, url } = await serve(root);
const browser = await launch();
try {
  page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(pinClock(10));
  // Every key as it leaves the page: whether the page kept it from the browser.
  await page.evaluateOnNewDocument(() => {
    window.zeltranKeys = [];
    window.addEventListener('keydown', (e) => window.zeltranKeys.push([e.code, e.shiftKey, e.defaultPrevented]));
  });
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') console.log(`console: ${m.text()}`); });
  await page.goto(url);
  await page.waitForFunction(() => window.zeltranSpeaker, { timeout: hangGuardMs });
  if (process.env.ZT_VISIT === 'second') {
    // A later visit: the page's service worker serves it cross-origin isolated, and the tones
    // go to the worklet through the shared ring instead of a message each.
    await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: hangGuardMs });
    await page.reload();
    await page.waitForFunction(() => window.zeltranSpeaker && window.zeltranSpeaker.ready, { timeout: hangGuardMs });
    const [isolated, ring] = await page.evaluate(() => [self.crossOriginIsolated, !!window.zeltranSpeaker.ring]);
    if (!isolated || !ring) fail(`a second visit: cross-origin isolated ${isolated}, tones' ring ${ring}`);
    pass('a second visit: served cross-origin isolated, tones through the shared ring');
  }
  await page.evaluate(() => {
    window.zeltranBlocks = null;
    window.zeltranSpeaker.setTap((frame, samples) => {
      if (window.zeltranBlocks) window.zeltranBlocks.push({ frame, samples: Array.from(samples) });
    });
  });

  // The title: the banners, then the band on rows 1 and 2.
  await waitFor('the company banner', anyRow(/^ {10}QUILLBRIDGE SOFTWARE *$/));
  await waitFor('the slogan', anyRow(/^ +I AM PROGRAMMED TO BEAT YOU *$/));
  await waitFor('the band', (r) => at(1, 1, '                ZELTRAN')(r) && at(2, 1, '      I AM PROGRAMMED TO BEAT YOU')(r));
  pass('title');

  await waitFor('the level selection screen', anyRow(/^SKILL/));
  expectAt(11, 1, '  1 ');
  expectAt(25, 21, 'QUILLBRIDGE SOFTWARE');
  expectBand();
  await waitFor('the marker of skill 1', at(17, 20, ' 2 '));
  await waitFor('the marker of skill 1 blinking', at(17, 20, '   '));
  pass('level selection screen');

  await key('F1');
  await waitFor('skill 2 after F1', at(11, 1, '  2 '));
  await key('F1', 'Shift');
  await waitFor('skill 3 after Shift+F1', at(11, 1, '  3 '));
  await waitFor('the marker of skill 3', at(13, 20, ' 4 '));
  for (let skill = 4; skill <= 8; skill++) {
    await key('F1');
    await waitFor(`skill ${skill % 8 || 1} after F1`, at(11, 1, `  ${skill === 8 ? 1 : skill} `));
  }
  pass('F1 and Shift+F1 step the skill, 7 to 1');

  await key('F5');
  // Every turn's sweep is checked, but one during which the page was held up is heard with a
  // break, rightly, and is passed over: the page woke the game later than the join window, so
  // that a tone of the sweep begins a run of its own (the page's log says so), or longer than
  // the speaker's lead (a tone came after the run it was to follow had ended, which the
  // worklet reports).
  let checked = 0, passedOver = 0, sweepFrames = 0, heldSteps = 0, lateBefore = 0;
  const onGuess = async (when, won) => {
    if (when === 'before') {
      lateBefore = await page.evaluate(() => {
        window.zeltranBlocks = [];
        window.zeltranSpeaker.heardLog = [];
        return window.zeltranSpeaker.lateJoins;
      });
      return;
    }
    // The sweep has played: the next turn's line comes after it.
    const [blocks, log, late] = await page.evaluate(() => {
      const taken = [window.zeltranBlocks, window.zeltranSpeaker.heardLog, window.zeltranSpeaker.lateJoins];
      window.zeltranBlocks = null;
      window.zeltranSpeaker.heardLog = null;
      return taken;
    });
    if (won) return;  // the win's beeps follow its sweep end to end
    const first = sweepStart(log);
    const broken = first >= 0 && log.slice(first + 1, first + 18).some((t) => !t.follows);
    if (late > lateBefore || broken) {
      ++passedOver;
      return;
    }
    sweepFrames = checkSweep(blocks, log);
    heldSteps = log.reduce((n, t) => n + t.holdSteps, 0);
    ++checked;
  };
  // A game won at its first guess has no sweep heard on its own (the win's beeps follow it
  // end to end): another game, from the replay menu.
  let turns;
  for (let game = 1; ; game++) {
    turns = await winTwoDigitGame(onGuess);
    if (checked > 0 || passedOver > 0 || game === 3) break;
    await key('F5');
  }
  if (checked === 0) fail(`no sweep to check: the page was held up in all ${passedOver}`);
  pass(`${checked} sweeps of 18 tones, end to end (the last in ${sweepFrames.toFixed(1)} frames, ${heldSteps} steps held on where the page woke the game late)${passedOver ? `; ${passedOver} passed over, the page held up` : ''}`);
  expectAt(10, 1, '<F5>');
  expectAt(15, 1, 'LEVELS');
  expectBand();
  pass(`a 2-digit game won in ${turns} guesses, read from the lamps`);

  await key('F5');
  await waitFor('the second game', (r) => at(3, 1, 'TURN: 1 ')(r) && at(25, 1, 'GUESS: [  ]')(r));
  await key('Escape');
  await waitFor('the answer', anyRow(/^ANSWER: \d\d {2}/));
  await waitFor('the replay menu after giving up', anyRow(/^AGAIN/));
  expectBand();
  pass('Esc gives up');

  await key('F1');
  await waitFor('the level selection screen again', anyRow(/^SKILL/));
  expectAt(11, 1, '  1 ');
  pass('the replay menu leads back to the level selection screen, the skill kept');

  await key('Space');
  const kept = await page.evaluate(() => window.zeltranKeys);
  const codes = new Set(kept.map(([code]) => code));
  for (const code of ['F1', 'F5', 'Enter', 'Backspace', 'Escape', 'Space']) {
    if (!codes.has(code)) fail(`no ${code} seen by the page`);
  }
  if (![...codes].some((c) => c.startsWith('Digit'))) fail('no digit seen by the page');
  // Shift alone has no meaning for the browser: it is left alone.
  const leaked = kept.filter(([code, , prevented]) => !prevented && !code.startsWith('Shift'));
  if (leaked.length) fail(`keys left to the browser: ${JSON.stringify(leaked)}`);
  if (!kept.some(([code, shift]) => code === 'F1' && shift)) fail('no Shift+F1 seen by the page');
  pass(`the game's ${kept.length} keys kept from the browser`);
  await page.waitForFunction(() => !document.getElementById('end').hidden, { timeout: hangGuardMs });
  const endText = await page.$eval('#end', (e) => e.textContent);
  if (!endText.includes('The game has ended.')) fail(`the end line reads "${endText}"`);
  await read(80);
  if (rows.some((r) => r.trim() !== '')) fail(`the screen is not blank at the end:\n${show()}`);
  pass('Space ends the game and the page says so');

  await page.click('#again');
  await waitFor('the title again', anyRow(/^ {10}QUILLBRIDGE SOFTWARE *$/));
  pass('the page starts the game again');
  await page.close();

  // A site without the font file: the page says so in one line.
  const bare = path.join(path.dirname(scratch), 'site');
  fs.cpSync(root, bare, { recursive: true });
  fs.rmSync(path.join(bare, 'default8x16.psf.gz'));
  const site = await serve(bare);
  try {
    page = await browser.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => !document.getElementById('end').hidden, { timeout: hangGuardMs });
    const said = await page.$eval('#end', (e) => e.innerText.trim());
    if (said !== 'ZELTRAN cannot start: default8x16.psf.gz is missing on the server (HTTP 404): the site must serve every file of the page.') fail(`without the font the page says "${said}"`);
    pass('without the font file the page says so');
  } finally {
    site.server.close();
  }
} catch (error) {
  failures++;
  console.log(`FAIL: ${error instanceof Failure ? error.message : error.stack}`);
} finally {
  await close(browser);
  server.close();
  fs.rmSync(path.dirname(scratch), { recursive: true, force: true });
}
process.exit(failures ? 1 : 0);
