// The page's service worker: keeps the page's files so that it loads and plays with no
// network. The build writes the list of files and the version (a hash of their contents) in;
// a new build is a new worker, which keeps its own copy and drops the old one.
//
// Each file comes from the network while there is one, so that a visit gets the build the
// server has now; from the copy when the network fails, answers with a server error, or does
// not answer within a few seconds.
const version = '@VERSION@';
const files = [@FILE_LIST@];
const cacheName = `zeltran-${version}`;
const networkWaitMs = 4000;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Past the browser's HTTP cache, which could hold an older build's files.
    await cache.addAll(files.map((f) => new Request(f, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('zeltran-') && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

function fileOf(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return files.includes(name) ? name : null;
}

async function fromNetworkOrCopy(request, name) {
  const network = fetch(request);
  let timer = 0;
  const late = new Promise((resolve) => { timer = setTimeout(resolve, networkWaitMs, 'late'); });
  const first = await Promise.race([network.catch(() => 'failed'), late]);
  clearTimeout(timer);
  if (first !== 'late' && first !== 'failed' && first.status < 500) return first;
  const copy = await caches.match(name, { cacheName });
  if (copy) return copy;
  // No copy: whatever the network gives, late or not; the page says what went wrong.
  return first === 'late' || first === 'failed' ? network : first;
}

// The page's document as this worker serves it is cross-origin isolated (every file it loads is
// its own site's): the page can then hand its tones to the audio thread through shared memory
// rather than a message each.
function isolated(response) {
  if (!response || response.type === 'opaque' || response.type === 'opaqueredirect') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const name = fileOf(event.request);
  if (!name) return;
  const response = fromNetworkOrCopy(event.request, name);
  event.respondWith(name === 'index.html' ? response.then(isolated) : response);
});
