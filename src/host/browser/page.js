// The page around the game: loads the font and the game's module, draws its frames into the
// canvas, hands it the keys (the keyboard's and the touch keys'), plays its tones through the
// speaker worklet and reads its screen out for a screen reader.
import { setUpTouchKeys, showOnTouch } from './touch-keys.js';
import { rowsOf, screenWords } from './screen-words.js';

window.zeltranPageDone = true;  // index.html's watch on this script's arrival

const canvas = document.getElementById('screen');
// Desynchronized: the canvas hands its frames straight to the display compositor, without a
// commit through the page's compositor thread, which each blink of the marker would cost.
const context = canvas.getContext('2d', { desynchronized: true });
const endLine = document.getElementById('end');
// The keys and the sound button, put away while the end line shows.
const side = document.getElementById('side');
const notice = document.getElementById('notice');

// A file the page cannot do without that has not begun to arrive after this long is reported.
const answerWaitMs = 20000;

// A load that failed, with the one line that says what and what to do.
class LoadFailure extends Error {}

// A file's bytes. Says which file failed and how: no answer, missing, a network error.
async function fetchBytes(name) {
  const controller = new AbortController();
  let timer = setTimeout(() => controller.abort(), answerWaitMs);
  try {
    let response;
    try {
      response = await fetch(name, { signal: controller.signal });
    } catch (error) {
      if (controller.signal.aborted) {
        throw new LoadFailure(`${name}: no answer from the server after ${answerWaitMs / 1000} s; check the connection and reload`);
      }
      throw new LoadFailure(`${name} did not load (${error.message}); check the connection and reload`);
    }
    if (!response.ok) {
      throw new LoadFailure(`${name} is missing on the server (HTTP ${response.status}): the site must serve every file of the page`);
    }
    // The body too may stall: the same wait, from the answer on.
    clearTimeout(timer);
    timer = setTimeout(() => controller.abort(), answerWaitMs);
    try {
      return new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      const how = controller.signal.aborted ? `stopped arriving for ${answerWaitMs / 1000} s` : `did not arrive whole (${error.message})`;
      throw new LoadFailure(`${name} ${how}; check the connection and reload`);
    }
  } finally {
    clearTimeout(timer);
  }
}

// A module script that did not load: what the server says about it.
async function whyNoModule(name, error) {
  let response;
  try {
    response = await fetch(name, { cache: 'no-store' });
  } catch {
    return `${name} did not load (no answer from the server); check the connection and reload`;
  }
  if (!response.ok) return `${name} is missing on the server (HTTP ${response.status}): the site must serve every file of the page`;
  const type = (response.headers.get('Content-Type') || 'no type').split(';')[0];
  if (!/javascript/i.test(type)) return `${name} is served as ${type}: the server must send .js files as text/javascript`;
  return `${name} does not run (${error.message}): the site holds a damaged copy`;
}

// A promise that gives up after the wait, saying what never came.
function inTime(promise, what) {
  let timer = 0;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new LoadFailure(`${what}: no answer from the server after ${answerWaitMs / 1000} s; check the connection and reload`)), answerWaitMs);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function loadGameModule() {
  try {
    return (await inTime(import('./zeltran.js'), 'zeltran.js')).default;
  } catch (error) {
    if (error instanceof LoadFailure) throw error;
    throw new LoadFailure(await whyNoModule('zeltran.js', error));
  }
}

async function loadGameCode() {
  const bytes = await fetchBytes('zeltran.wasm');
  if (bytes[0] !== 0 || bytes[1] !== 0x61 || bytes[2] !== 0x73 || bytes[3] !== 0x6d) {
    throw new LoadFailure('zeltran.wasm is not WebAssembly (the server sent something else in its place): the site must serve every file of the page');
  }
  return bytes;
}

// The PC font, as the file is (gzip), or as a server that sent it with Content-Encoding: gzip
// hands it over (the browser has undone the compression).
const fontFile = 'default8x16.psf.gz';
async function loadFont() {
  const bytes = await fetchBytes(fontFile);
  const psf = (b) => (b[0] === 0x36 && b[1] === 0x04) || (b[0] === 0x72 && b[1] === 0xb5 && b[2] === 0x4a && b[3] === 0x86);
  if (psf(bytes)) return bytes;
  if (bytes[0] !== 0x1f || bytes[1] !== 0x8b) {
    throw new LoadFailure(`the font file ${fontFile} is not a gzip'd PC font: the site must serve the one the page was built with`);
  }
  try {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  } catch {
    throw new LoadFailure(`the font file ${fontFile} is damaged (its compressed data does not decode): the site must serve a whole copy`);
  }
}

// A setting kept for the visit (until the tab closes), where the browser keeps any: a page
// whose storage is blocked goes on without.
function visitSetting(name, value) {
  try {
    if (value === undefined) return sessionStorage.getItem(name);
    sessionStorage.setItem(name, value);
  } catch {
    return null;
  }
  return value;
}

// The speaker: an AudioContext prepared with the page, running only once a key or a tap has
// allowed sound (browsers start sound only on a gesture), suspended whenever nothing sounds.
// A key reaches the game before the speaker is woken, so sound never delays a key.
// The tones' ring shared with the worklet: entries of (kind: 1 tone, 2 cut; follows; delayMs;
// steps; divisor) after two counters (entries written, entries read).
const toneRingEntries = 256;
const toneFields = 5;

const speaker = {
  context: null,
  ring: null,
  ringHead: null,
  node: null,
  ready: false,
  allowed: false,  // a key or a tap has come: the tones are played
  muted: visitSetting('zeltran-sound') === 'off',
  failed: false,
  waiting: false,  // a resume has been asked for and has not come
  sent: 0,  // tone messages sent to the worklet
  tap: null,  // for tests: called with each block that sounds
  heardLog: null,  // for tests: each tone as sent, {follows, holdSteps, steps, divisor}
  quiets: 0,  // how many times the sound has stopped
  lateJoins: 0,  // tones that came too late to follow the one before (the page was held up)

  async prepare() {
    try {
      // A 20 ms hint gives the output 1024-frame buffers rather than about 512: the audio
      // threads wake half as often while a tone sounds, for some 8 ms more output latency.
      this.context = new AudioContext({ sampleRate: 48000, latencyHint: 0.02 });
      if (this.context.state === 'running') await this.context.suspend();
      const [bytes] = await Promise.all([
        fetchBytes('speaker.wasm'),
        this.context.audioWorklet.addModule('speaker-worklet.js').catch(async (error) => {
          throw new LoadFailure(await whyNoModule('speaker-worklet.js', error));
        }),
      ]);
      this.node = new AudioWorkletNode(this.context, 'zeltran-speaker', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
      });
      this.node.port.onmessage = (event) => this.message(event.data);
      // Cross-origin isolated (the page's service worker serves it so): the tones go through a
      // ring in shared memory, which the worklet reads at each block, instead of a message each.
      if (self.crossOriginIsolated && typeof SharedArrayBuffer === 'function') {
        const shared = new SharedArrayBuffer(8 + toneRingEntries * toneFields * 8);
        this.ringHead = new Int32Array(shared, 0, 2);
        this.ring = new Float64Array(shared, 8, toneRingEntries * toneFields);
      }
      this.node.port.postMessage({ type: 'module', bytes: bytes.buffer, ring: this.ring ? this.ring.buffer : null }, [bytes.buffer]);
      this.node.connect(this.context.destination);
      this.ready = true;
      if (this.tap) this.setTap(this.tap);
    } catch (error) {
      this.fail(error instanceof LoadFailure ? error.message : `the browser has no audio output for the page (${error.message})`);
    }
  },

  // Sound is off for the visit; the game goes on, silent.
  fail(why) {
    if (this.failed) return;
    this.failed = true;
    notice.textContent = `No sound: ${why}.`;
  },

  // A key or a tap: from now on the tones are heard.
  allow() {
    this.allowed = true;
  },

  // A touch allows sound only as the finger leaves the screen: a tone that has been waiting
  // for the output since the key went down starts then.
  retry() {
    if (this.waiting && this.context.state !== 'running') this.resume();
  },

  resume() {
    this.waiting = true;
    this.context.resume().then(() => {
      this.waiting = false;
      if (notice.dataset.sound) notice.textContent = notice.dataset.sound = '';
    }, (error) => {
      if (this.failed) return;
      notice.dataset.sound = 'refused';
      notice.textContent = `No sound yet: the browser did not let the page start its sound (${error.message}); a key or a tap tries again.`;
    });
  },

  // For tests: fn gets every block of samples that sounds, with its frame number; null ends it.
  setTap(fn) {
    this.tap = fn;
    if (this.ready) this.node.port.postMessage({ type: 'tap', on: !!fn });
  },

  message(m) {
    if (m.type === 'quiet') {
      ++this.quiets;
      if (m.tones === this.sent && this.context.state === 'running') this.context.suspend().catch(() => {});
    } else if (m.type === 'late') {
      ++this.lateJoins;
    } else if (m.type === 'block' && this.tap) this.tap(m.frame, m.samples);
  },

  // A tone as the listener is to hear it (the game's heard_runs rule): end to end after the
  // tone before, that one first held on for holdSteps steps where the game left a short gap;
  // or a run of its own starting at startMs.
  tone(startMs, follows, holdSteps, holdDivisor, steps, divisor) {
    // Before the first key, and muted: silent, at the same pace.
    if (!this.ready || !this.allowed || this.muted) return;
    if (this.heardLog) this.heardLog.push({ follows: !!follows, holdSteps, steps, divisor });
    if (this.context.state !== 'running') this.resume();
    const delayMs = startMs - performance.now();
    if (holdSteps > 0) this.send({ type: 'tone', follows: true, delayMs, steps: holdSteps, divisor: holdDivisor });
    this.send({ type: 'tone', follows, delayMs, steps, divisor });
  },

  send(m) {
    if (m.type === 'tone') ++this.sent;
    if (!this.ring) {
      this.node.port.postMessage(m);
      return;
    }
    const written = this.ringHead[0];
    // The audio thread has not read for a long while (it is stalled): the entry is lost, as a
    // full queue of the renderer's would lose it.
    if (written - Atomics.load(this.ringHead, 1) >= toneRingEntries) return;
    const at = (written & (toneRingEntries - 1)) * toneFields;
    this.ring[at] = m.type === 'tone' ? 1 : 2;
    this.ring[at + 1] = m.follows ? 1 : 0;
    this.ring[at + 2] = m.delayMs;
    this.ring[at + 3] = m.steps || 0;
    this.ring[at + 4] = m.divisor || 0;
    Atomics.store(this.ringHead, 0, written + 1);
    // A suspended context renders no blocks: a message has the worklet read the ring now, so that
    // the entry is taken at the same moment as a message of its own would be.
    if (this.context.state !== 'running') this.node.port.postMessage({ type: 'read' });
  },

  silence(atMs) {
    if (this.ready) this.send({ type: 'cut', delayMs: atMs - performance.now() });
  },

  setMuted(muted) {
    this.muted = muted;
    visitSetting('zeltran-sound', muted ? 'off' : 'on');
    if (muted) this.silence(performance.now());
  },
};

let game = null;

// A key to the game: its KeyboardEvent.code, the modifiers, the layout's character (or 0).
function sendKey(code, modifiers, character) {
  if (!game) return;
  game.ccall('zeltranKeyDown', null, ['string', 'number', 'number'], [code, modifiers, character]);
}

// While the game runs every key is the game's (Tab, the function keys, Alt and Ctrl
// combinations, the menu key), and the focus stays on it; the few a browser keeps to itself
// never reach the page. The Meta (Windows) key, which the PC has not, stays the system's.
function keepKeysInGame() {
  window.addEventListener('keydown', (e) => {
    if (!game || e.metaKey) return;
    e.preventDefault();
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0)
      | (e.getModifierState('CapsLock') ? 8 : 0) | (e.getModifierState('NumLock') ? 16 : 0);
    const character = [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
    sendKey(e.code, modifiers, character);
    // The key first, then the sound: a speaker woken by this key plays from its tone on.
    speaker.allow();
  }, { capture: true });
  window.addEventListener('keyup', (e) => {
    if (game && !e.metaKey) e.preventDefault();  // a lone Alt or F10 would open a menu bar
  }, { capture: true });
  window.addEventListener('contextmenu', (e) => {
    if (game) e.preventDefault();
  });
  canvas.addEventListener('blur', () => {
    setTimeout(() => {
      if (game && document.activeElement !== canvas) canvas.focus({ preventScroll: true });
    });
  });
  canvas.addEventListener('pointerdown', () => speaker.allow());
}

function setUpSoundButton() {
  const button = document.getElementById('sound');
  const show = () => { button.textContent = speaker.muted ? 'Sound off' : 'Sound on'; };
  show();
  button.addEventListener('pointerdown', (e) => e.preventDefault());  // the focus stays on the game
  button.addEventListener('click', () => {
    speaker.setMuted(!speaker.muted);
    speaker.allow();
    show();
  });
}

// The screen read out: each sentence as a line of the log that a screen reader follows.
const said = document.getElementById('said');
const readScreen = screenWords((text) => {
  const line = document.createElement('p');
  line.textContent = text;
  said.append(line);
  while (said.childElementCount > 30) said.firstElementChild.remove();
});

// The page keeps its files for playing offline where the browser offers it (a service worker
// needs https or this machine); without one it works the same, online.
function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').catch((error) => console.warn('zeltran: no offline copy:', error.message));
}

function ended(status, message) {
  game = null;
  document.getElementById('message').textContent = message
    ? `The game has ended: ${message}` : 'The game has ended.';
  endLine.hidden = false;
  side.hidden = true;
  document.getElementById('again').focus();
}

// A page that cannot run the game says why, in one line.
function cannotStart(reason) {
  game = null;
  document.getElementById('message').textContent = `ZELTRAN cannot start: ${reason}.`;
  document.getElementById('again').hidden = true;
  endLine.hidden = false;
  side.hidden = true;
}

async function play(createZeltran, wasmBinary, font) {
  endLine.hidden = true;
  side.hidden = false;
  context.fillStyle = '#000';
  context.fillRect(0, 0, canvas.width, canvas.height);
  let module;
  let picture = null;
  try {
    module = await createZeltran({
      noInitialRun: true,
      wasmBinary: wasmBinary.slice(),
      zeltranWake: null,
      zeltranPaint(rgba, width, height, x, y, w, h) {
        // The picture's pixels stay in one place in the module's memory: one ImageData over them.
        if (!picture || picture.data.buffer !== rgba.buffer || picture.data.byteOffset !== rgba.byteOffset
            || picture.width !== width || picture.height !== height) picture = new ImageData(rgba, width, height);
        context.putImageData(picture, 0, 0, x, y, w, h);
      },
      zeltranText: (codes, columns) => readScreen(rowsOf(codes, columns)),
      zeltranTone: (...args) => speaker.tone(...args),
      zeltranSilence: (atMs) => speaker.silence(atMs),
      zeltranEnded: ended,
    });
  } catch (error) {
    cannotStart(`the game's module does not start (${error.message || error}): the site holds a damaged copy`);
    return;
  }
  const pointer = module._malloc(font.length);
  module.HEAPU8.set(font, pointer);
  const error = module.ccall('zeltranSetFont', 'string', ['number', 'number'], [pointer, font.length]);
  if (error) {
    cannotStart(`the font file ${fontFile} does not read (${error}): the site must serve a whole copy`);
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

showOnTouch(sizeCanvas);
keepKeysInGame();
setUpSoundButton();
setUpTouchKeys(document.getElementById('pad'), (code, character) => {
  sendKey(code, 0, character ? character.codePointAt(0) : 0);
  speaker.allow();
}, () => speaker.retry());
keepForOffline();
window.zeltranSpeaker = speaker;  // for tests
speaker.prepare();

try {
  const [createZeltran, wasmBinary, font] = await Promise.all([loadGameModule(), loadGameCode(), loadFont()]);
  document.getElementById('again').addEventListener('click', () => play(createZeltran, wasmBinary, font));
  await play(createZeltran, wasmBinary, font);
} catch (error) {
  cannotStart(error instanceof LoadFailure ? error.message : String(error.message || error));
}
