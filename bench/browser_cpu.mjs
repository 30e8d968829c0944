// CPU of the whole headless Chromium (every process of it) while the game's page waits, against
// a blank page in the same run, and for the beeping level screen against its reference: a page
// with the same audio (a context with the same sample rate and latency hint, a worklet writing
// a square wave) and one blinking cell on a canvas of the same size (a phase of 16 frames at 70 Hz, as the game's).
// The reference and the beeping level screen are measured in turn, several rounds in the same
// browser, the one first in odd rounds and the other in even ones (a window's figure drifts with
// what the browser did before it), and compared by their medians and by the median of the
// rounds' ratios: one window of either varies by a point or more.
//   node browser_cpu.mjs BUILD_WEB_DIR [SECONDS] [ROUNDS]
import fs from 'node:fs';
import path from 'node:path';
import { close, launch, serve, viewport } from './lib.mjs';

const root = path.resolve(process.argv[2]);
const seconds = Number(process.argv[3] || 15);
const rounds = Number(process.argv[4] || 5);
const ticksPerSecond = 100;  // USER_HZ
const startupMs = 40000;

// The ticks of every process of the browser (its own and every descendant), by process.
function treeTicks(rootPid) {
  const parents = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch { /* gone meanwhile */ }
  }
  const tree = new Map();
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p)) {
      if (p === rootPid) { tree.set(pid, t); break; }
      if (!parents.has(p)) break;
    }
  }
  return tree;
}

// The ticks used from one count to the other: a process that has ended meanwhile (a closed
// page's) is left out rather than counted back.
function ticksBetween(before, after) {
  let total = 0;
  for (const [pid, t] of after) total += t - (before.get(pid) || 0);
  return total;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function measure(browser, what) {
  const pid = browser.process().pid;
  // Settle: a page closed just before goes on costing for some seconds (its audio output and
  // process wind down), which took up to a point and a half from the next window.
  await sleep(6000);
  const t0 = treeTicks(pid), w0 = performance.now();
  await sleep(seconds * 1000);
  const used = ticksBetween(t0, treeTicks(pid)) / ticksPerSecond;
  const percent = (100 * used) / ((performance.now() - w0) / 1000);
  console.log(`${what.padEnd(52)} ${percent.toFixed(1).padStart(5)} % of a core`);
  return percent;
}

fs.writeFileSync(path.join(root, 'blank.html'), '<!doctype html><title>blank</title>');
fs.writeFileSync(path.join(root, 'reference-worklet.js'), `
class Square extends AudioWorkletProcessor {
  constructor() { super(); this.n = 0; }
  process(inputs, outputs) {
    for (const c of outputs[0]) for (let i = 0; i < c.length; ++i) c[i] = ((this.n + i) / 24) & 1 ? 0.25 : -0.25;
    this.n += outputs[0][0].length;
    return true;
  }
}
registerProcessor('square', Square);`);
fs.writeFileSync(path.join(root, 'reference.html'), `<!doctype html><title>reference</title>
<style>html, body { margin: 0; height: 100%; background: #000; } body { display: flex; align-items: center; justify-content: center; }
canvas { display: block; width: min(100vw, calc((100vh - 3em) * 4 / 3)); aspect-ratio: 4 / 3; image-rendering: pixelated; }</style>
<canvas id="screen" width="720" height="400"></canvas>
<script type="module">
const canvas = document.getElementById('screen');
const g = canvas.getContext('2d', { desynchronized: true });
g.fillStyle = '#000'; g.fillRect(0, 0, 720, 400);
let on = false;
setInterval(() => { on = !on; g.fillStyle = on ? '#fff' : '#000'; g.fillRect(0, 160, 18, 16); }, 16000 / 70);
const audio = new AudioContext({ sampleRate: 48000, latencyHint: 0.02 });
await audio.audioWorklet.addModule('reference-worklet.js');
new AudioWorkletNode(audio, 'square').connect(audio.destination);
await audio.resume();
</script>`);
const { server, url } = await serve(root);
const launched = performance.now();
const browser = await launch();
try {
  const results = {};
  let page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(url + 'blank.html');
  // Chromium does start-up work of its own about 30 s after launch (a burst of a few points
  // for some seconds, blank page or not): every figure is taken after it.
  await sleep(Math.max(0, startupMs - (performance.now() - launched)));
  results.blank = await measure(browser, 'a blank page');
  await page.close();
  page = null;

  // The level screen: its silent wait once, then the beeping screen and the reference in turn.
  const median = (values) => {
    const v = [...values].sort((a, b) => a - b);
    return v.length % 2 ? v[v.length >> 1] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
  };
  const beeping = [], reference = [];
  const measureReference = async () => {
    const p = await browser.newPage();
    await p.setViewport(viewport);
    await p.goto(url + 'reference.html');
    reference.push(await measure(browser, 'reference: running audio, one blinking cell'));
    await p.close();
  };
  // The game's page on its level screen, beeping; its silent wait measured first if asked.
  const beepingGame = async (measureSilent) => {
    const p = await browser.newPage();
    await p.setViewport(viewport);
    await p.goto(url);
    await sleep(12000);  // the title has run its course
    if (measureSilent) results.levelSilent = await measure(browser, 'level selection screen, before any key (no sound)');
    await p.focus('#screen');
    await p.keyboard.press('Shift');  // a key: sound starts, the level screen beeps
    return p;
  };
  const measureGame = async (round) => {
    const p = await beepingGame(round === 0);
    beeping.push(await measure(browser, 'level selection screen, beeping'));
    return p;
  };
  for (let round = 0; round < rounds; ++round) {
    // One page at a time: the game's is closed before the reference's window.
    if (page) await page.close();
    page = null;
    if (round % 2 === 1) {
      await (await measureGame(round)).close();
      await measureReference();
    } else {
      await measureReference();
      page = await measureGame(round);
    }
  }
  if (!page) page = await beepingGame(false);
  results.reference = median(reference);
  results.level = median(beeping);
  await page.keyboard.press('F5');
  await sleep(1000);
  results.keyLoop = await measure(browser, 'key loop of a game (a reminder every 2 s)');
  await page.close();

  console.log('');
  for (const [name, value] of Object.entries(results)) {
    if (name !== 'blank') console.log(`${name.padEnd(12)} ${(value - results.blank).toFixed(1).padStart(5)} points above the blank page`);
  }
  const ratios = beeping.map((b, i) => b / reference[i]);
  console.log(`level screen beeping / reference, medians of ${rounds} rounds: ${(results.level / results.reference).toFixed(2)} (target at most 1.1); median of the rounds' ratios ${median(ratios).toFixed(2)}; by round: ${ratios.map((r) => r.toFixed(2)).join(' ')}`);
} finally {
  await close(browser);
  server.close();
  for (const f of ['blank.html', 'reference.html', 'reference-worklet.js'])
    fs.rmSync(path.join(root, f), { force: true });
}
