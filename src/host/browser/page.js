// The page around the game: loads the font, runs the game's module, draws its frames into the
// canvas, hands it the keys and plays its tones through the speaker worklet.
import createZeltran from './zeltran.js';

const canvas = document.getElementById('screen');
// Desynchronized: the canvas hands its frames straight to the display compositor, without a
// commit through the page's compositor thread, which each blink of the marker would cost.
const context = canvas.getContext('2d', { desynchronized: true });
const endLine = document.getElementById('end');

// Keys the game acts on, kept from the browser while the canvas has focus. Function keys,
// Ctrl and Alt combinations and the rest stay the browser's (F11, reload, tabs, ...).
const gameKeys = new Set([
  'Backspace', 'Enter', 'NumpadEnter', 'Space', 'Escape',
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End',
  ...[...'0123456789'].flatMap((d) => ['Digit' + d, 'Numpad' + d]),
]);
function keptFromBrowser(e) {
  if (e.code === 'F1' || e.code === 'F5') return true;
  return !e.ctrlKey && !e.altKey && !e.metaKey && gameKeys.has(e.code);
}

// The speaker: an AudioContext made at the first key (browsers start sound only on a
// gesture), suspended whenever nothing sounds.
const speaker = {
  started: false,
  context: null,
  node: null,
  ready: false,
  sent: 0,  // tone messages sent to the worklet
  tap: null,  // for tests: called with each block that sounds
  heardLog: null,  // for tests: each tone as sent, {holdSteps, steps, divisor}
  quiets: 0,  // how many times the sound has stopped
  lateJoins: 0,  // tones that came too late to follow the one before (the page was held up)

  async start() {
    if (this.started) return;
    this.started = true;
    try {
      // A 20 ms hint gives the output 1024-frame buffers rather than about 512: the audio
      // threads wake half as often while a tone sounds, for some 8 ms more output latency.
      this.context = new AudioContext({ sampleRate: 48000, latencyHint: 0.02 });
      const [bytes] = await Promise.all([
        fetch('speaker.wasm').then((r) => r.arrayBuffer()),
        this.context.audioWorklet.addModule('speaker-worklet.js'),
      ]);
      this.node = new AudioWorkletNode(this.context, 'zeltran-speaker', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
      });
      this.node.port.onmessage = (event) => this.message(event.data);
      this.node.port.postMessage({ type: 'module', bytes }, [bytes]);
      this.node.connect(this.context.destination);
      this.ready = true;
      if (this.tap) this.setTap(this.tap);
      await this.context.suspend();
    } catch (error) {
      console.error('zeltran: no sound:', error);
    }
  },

  // For tests: fn gets every block of samples that sounds, with its frame number; null ends it.
  setTap(fn) {
    this.tap = fn;
    if (this.ready) this.node.port.postMessage({ type: 'tap', on: !!fn });
  },

  message(m) {
    if (m.type === 'quiet') {
      ++this.quiets;
      if (m.tones === this.sent && this.context.state === 'running') this.context.suspend();
    } else if (m.type === 'late') {
      ++this.lateJoins;
    } else if (m.type === 'block' && this.tap) this.tap(m.frame, m.samples);
  },

  // A tone as the listener is to hear it (the game's heard_runs rule): end to end after the
  // tone before, that one first held on for holdSteps steps where the game left a short gap;
  // or a run of its own starting at startMs.
  tone(startMs, follows, holdSteps, holdDivisor, steps, divisor) {
    if (!this.ready) return;  // before the first key: silent, at the same pace
    if (this.heardLog) this.heardLog.push({ holdSteps, steps, divisor });
    if (this.context.state !== 'running') this.context.resume();
    const delayMs = startMs - performance.now();
    if (holdSteps > 0) this.send({ type: 'tone', follows: true, delayMs, steps: holdSteps, divisor: holdDivisor });
    this.send({ type: 'tone', follows, delayMs, steps, divisor });
  },

  send(m) {
    if (m.type === 'tone') ++this.sent;
    this.node.port.postMessage(m);
  },

  silence(atMs) {
    if (this.ready) this.send({ type: 'cut', delayMs: atMs - performance.now() });
  },
};

let game = null;

canvas.addEventListener('keydown', (e) => {
  speaker.start();
  if (keptFromBrowser(e)) e.preventDefault();
  if (!game) return;
  const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0)
    | (e.getModifierState('CapsLock') ? 8 : 0) | (e.getModifierState('NumLock') ? 16 : 0);
  const character = [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
  game.ccall('zeltranKeyDown', null, ['string', 'number', 'number'], [e.code, modifiers, character]);
});

canvas.addEventListener('pointerdown', () => speaker.start());

async function loadFont() {
  const response = await fetch('default8x16.psf.gz');
  if (!response.ok) throw new Error('the font file is missing');
  const stream = response.body.pipeThrough(new DecompressionStream('gzip'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function ended(status, message) {
  game = null;
  document.getElementById('message').textContent = message
    ? `The game has ended: ${message}` : 'The game has ended.';
  endLine.hidden = false;
  document.getElementById('again').focus();
}

// A page that cannot run the game says why, in one line.
function cannotStart(reason) {
  game = null;
  document.getElementById('message').textContent = `ZELTRAN cannot start: ${reason}.`;
  document.getElementById('again').hidden = true;
  endLine.hidden = false;
}

async function play(font) {
  endLine.hidden = true;
  context.fillStyle = '#000';
  context.fillRect(0, 0, canvas.width, canvas.height);
  const module = await createZeltran({
    noInitialRun: true,
    zeltranWake: null,
    zeltranPaint(rgba, width, height, x, y, w, h) {
      context.putImageData(new ImageData(rgba, width, height), 0, 0, x, y, w, h);
    },
    zeltranTone: (...args) => speaker.tone(...args),
    zeltranSilence: (atMs) => speaker.silence(atMs),
    zeltranEnded: ended,
  });
  const pointer = module._malloc(font.length);
  module.HEAPU8.set(font, pointer);
  const error = module.ccall('zeltranSetFont', 'string', ['number', 'number'], [pointer, font.length]);
  if (error) {
    cannotStart(`the font file does not read (${error})`);
    return;
  }
  game = module;
  sizedModule = module;
  module._zeltranResize(canvas.width, canvas.height);
  canvas.focus();
  module.callMain([]);
}

// The canvas in device pixels, in the box the page's style gives it, so that the game scales
// its picture itself (sharp at any size) and the browser shows it pixel for pixel: the box is
// narrowed to whole device pixels at 4:3, which the browser would otherwise resample.
let sizedModule = null;
function sizeCanvas() {
  canvas.style.width = '';
  canvas.style.height = '';
  const box = canvas.getBoundingClientRect();
  const ratio = devicePixelRatio || 1;
  // The largest count of device pixels up to n that the layout's 64ths of a CSS pixel hold
  // exactly (at a ratio of 3, a multiple of 3).
  const whole = (n) => {
    for (let m = Math.floor(n); m > Math.floor(n) - 256 && m > 1; --m) {
      const units = (m / ratio) * 64;
      if (Math.abs(units - Math.round(units)) < 1e-6) return m;
    }
    return Math.max(1, Math.floor(n));
  };
  let width = whole(box.width * ratio);
  let height = whole((width * 3) / 4 + 0.5);
  if (height > box.height * ratio) {
    height = whole(box.height * ratio);
    width = whole((height * 4) / 3 + 0.5);
  }
  canvas.style.width = `${width / ratio}px`;
  canvas.style.height = `${height / ratio}px`;
  if (canvas.width === width && canvas.height === height) return;
  canvas.width = width;
  canvas.height = height;
  if (sizedModule) sizedModule._zeltranResize(width, height);
}
window.addEventListener('resize', sizeCanvas);
sizeCanvas();

document.getElementById('again').addEventListener('click', () => play(fontBytes));

let fontBytes;
try {
  fontBytes = await loadFont();
  window.zeltranSpeaker = speaker;  // for tests
  await play(fontBytes);
} catch (error) {
  cannotStart(String(error.message || error));
}
