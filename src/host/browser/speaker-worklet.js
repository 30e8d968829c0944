// The PC speaker in the audio thread: the tone renderer's WebAssembly module, handed over by
// the page, renders the tones into the output one block at a time.
//
// Messages from the page:
//   {type: 'module', bytes, ring}               the renderer's module, and the page's ring of
//                                               tones in shared memory (or null: tones come as
//                                               messages)
//   {type: 'read'}                              entries wait in the ring (the context is not
//                                               running, so no block would read them)
//   {type: 'tone', follows, delayMs, steps, divisor}
//       follows: end to end after the tone before (its run goes on, unless it has fallen
//       behind delayMs by far); otherwise a new run starting delayMs from when the page sent it
//   {type: 'cut', delayMs}                      silence from then on, the queue dropped
//   {type: 'tap', on}                           post every block that sounds (for tests)
// The ring's entries, read before each block and before each message, are the same tones and
// cuts: (1 tone or 2 cut, follows, delayMs, steps, divisor).
// Messages to the page:
//   {type: 'quiet', tones}   nothing sounds any more, after `tones` tone messages
//   {type: 'late'}           a tone to follow the one before came after that one's run had
//                            ended (the page was held up longer than the lead), or the run had
//                            fallen behind: it begins a run of its own
//   {type: 'block', frame, samples}   with the tap on: a block that is not silent

const ringFields = 5;  // numbers in one of the ring's entries, as the page writes them

class Speaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.speaker = null;
    this.tones = 0;
    this.quiet = true;
    this.tap = false;
    this.samples = null;
    this.ringHead = null;
    this.ring = null;
    // A run's start is placed this far behind the time asked for, so that the tones that
    // follow it end to end reach the audio thread before they are due, even when the page's
    // thread is held up for a while.
    this.leadFrames = Math.round(0.05 * sampleRate);
    this.port.onmessage = (event) => this.message(event.data);
  }

  message(m) {
    this.readRing();
    if (m.type === 'module') {
      if (m.ring) {
        this.ringHead = new Int32Array(m.ring, 0, 2);
        this.ring = new Float64Array(m.ring, 8);
      }
      const instance = new WebAssembly.Instance(new WebAssembly.Module(m.bytes), {
        wasi_snapshot_preview1: { proc_exit() {} },
      });
      this.speaker = instance.exports;
      this.speaker._initialize();
      this.speaker.speakerInit(sampleRate);
      return;
    }
    if (m.type === 'tap') {
      this.tap = m.on;
      return;
    }
    if (m.type === 'tone') this.take(true, m.follows, m.delayMs, m.steps, m.divisor);
    else if (m.type === 'cut') this.take(false, false, m.delayMs, 0, 0);
  }

  // The ring's entries written since the last read, in order.
  readRing() {
    if (!this.ring || !this.speaker) return;
    const written = Atomics.load(this.ringHead, 0);
    let read = this.ringHead[1];
    if (read === written) return;
    const ring = this.ring;
    const mask = ring.length / ringFields - 1;
    for (; read !== written; ++read) {
      const at = (read & mask) * ringFields;
      this.take(ring[at] === 1, ring[at + 1] !== 0, ring[at + 2], ring[at + 3], ring[at + 4]);
    }
    Atomics.store(this.ringHead, 1, read);
  }

  // A tone (or a cut) from the page.
  take(tone, follows, delayMs, steps, divisor) {
    if (!this.speaker) return;
    const at = Math.max(0, this.speaker.speakerPosition() + this.leadFrames + Math.round((delayMs * sampleRate) / 1000));
    if (tone) {
      ++this.tones;
      this.quiet = false;
      // A run that has fallen behind (the context was slow to resume) starts afresh at its time.
      if (follows) this.speaker.speakerCatchUp(at);
      const followed = this.speaker.speakerQueue(follows ? 1 : 0, at, steps, divisor);
      if (follows && !followed) this.port.postMessage({ type: 'late' });
    } else {
      this.speaker.speakerCut(at);
    }
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const frames = channels[0].length;
    if (!this.speaker) {
      for (const c of channels) c.fill(0);
      return true;
    }
    this.readRing();
    const frame = this.speaker.speakerPosition();
    const pointer = this.speaker.speakerRender(frames);
    // One view of the renderer's output for every block: no garbage in the audio thread.
    const v = this.samples;
    if (!v || v.buffer !== this.speaker.memory.buffer || v.byteOffset !== pointer || v.length !== frames) {
      this.samples = new Float32Array(this.speaker.memory.buffer, pointer, frames);
    }
    const samples = this.samples;
    for (const c of channels) c.set(samples);
    if (this.tap && samples.some((s) => s !== 0)) {
      this.port.postMessage({ type: 'block', frame, samples: samples.slice() });
    }
    if (!this.quiet && this.speaker.speakerQuiet()) {
      this.quiet = true;
      this.port.postMessage({ type: 'quiet', tones: this.tones });
    }
    return true;
  }
}

registerProcessor('zeltran-speaker', Speaker);
