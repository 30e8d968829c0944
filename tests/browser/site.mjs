// What the phone and load tests share: a server for the page that a test can stop, start
// again on the same port and make misbehave file by file; the screen read from the canvas's
// own pixels; the page's spoken log; the refused key's tone found in the speaker's output.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.gz': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Serves root on 127.0.0.1. faults maps a file name to (request, response) => handled, for a
// server that answers that file its own way. stop() ends every connection (the network gone);
// start() listens again on the same port, so that the page's origin and its worker stay.
export async function site(root, faults = {}) {
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1) || 'index.html';
    if (faults[name]) return faults[name](request, response, path.join(s.root, name));
    const file = path.join(s.root, name);
    if (!file.startsWith(s.root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  const s = {
    root,
    port: 0,
    url: '',
    async start() {
      await new Promise((resolve) => server.listen(s.port, '127.0.0.1', resolve));
      s.port = server.address().port;
      s.url = `http://127.0.0.1:${s.port}/`;
    },
    async stop() {
      for (const socket of sockets) socket.destroy();
      await new Promise((resolve) => server.close(resolve));
    },
  };
  await s.start();
  return s;
}

// The canvas's own pixels (the PC's 720 x 400 dots), read into 25 rows of text.
export async function canvasRows(page, screenText, scratch, columns = 40) {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const pixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 32768) text += String.fromCharCode(...pixels.subarray(i, i + 32768));
    return { width: c.width, height: c.height, data: btoa(text) };
  });
  fs.writeFileSync(scratch, Buffer.from(data, 'base64'));
  const out = execFileSync(screenText, ['--rect', `0,0,${width},${height}`, '--columns', String(columns), '--raw', scratch, String(width), String(height)], {
    encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'],
  });
  return out.split('\n').slice(0, 25);
}

// Every line the page says for a screen reader, oldest first (the page keeps only the last
// few in its log): a page set up with listenToLog before it loads.
export const listenToLog = (page) => page.evaluateOnNewDocument(() => {
  window.zeltranSaid = [];
  document.addEventListener('DOMContentLoaded', () => {
    const log = document.getElementById('said');  // none on a browser's own error page
    if (!log) return;
    new MutationObserver((changes) => {
      for (const change of changes) for (const line of change.addedNodes) window.zeltranSaid.push(line.textContent);
    }).observe(log, { childList: true });
  });
});
export const spoken = (page) => page.evaluate(() => window.zeltranSaid);

// Waits until the condition holds on what the page gives; the deadline only guards a hang.
export async function until(what, read, condition, hangGuardMs) {
  const end = Date.now() + hangGuardMs;
  for (;;) {
    const value = await read();
    if (condition(value)) return value;
    if (Date.now() > end) throw new Error(`${what}: not seen; last: ${JSON.stringify(value)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The longest run of half periods of a tone's pitch (its PC timer divisor) in the speaker's
// output at 48 kHz.
export function halfPeriodsHeard(blocks, divisor) {
  const half = (48000 * divisor) / (2 * 1193182);
  let run = 0, best = 0, lastEdge = null, previous = null, lastFrame = null;
  for (const { frame, samples } of blocks) {
    if (lastFrame !== null && frame !== lastFrame) { run = 0; lastEdge = null; previous = null; }
    for (let i = 0; i < samples.length; i++) {
      const v = samples[i];
      if (previous !== null && (previous > 0) !== (v > 0) && Math.abs(previous - v) > 0.05) {
        const edge = frame + i - 1 + previous / (previous - v);
        if (lastEdge !== null) {
          run = Math.abs(edge - lastEdge - half) <= 0.5 ? run + 1 : 0;
          best = Math.max(best, run);
        }
        lastEdge = edge;
      }
      previous = v;
    }
    lastFrame = frame + samples.length;
  }
  return best;
}

// Whether the output holds the refused key's tone: 100 Hz (divisor 11931) for 165 steps,
// 56 half periods, of which 40 in a row.
export const heardRefusedTone = (blocks) => halfPeriodsHeard(blocks, 11931) >= 40;
