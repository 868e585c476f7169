// Keeps the site's own files so that the game loads with no network after one
// visit. The build writes the list and the version: a new build is a new
// worker with a cache of its own, and the old cache goes once the new one is
// whole. Only the cache is the worker's: the best scores and the replays the
// page keeps elsewhere are never touched here.
//
// Nothing but the listed files is answered from the cache: the board's
// answers, replays and every other request go to the network as they would
// without a worker.
'use strict';

const kVersion = '@WOBBLIX_SITE_VERSION@';
const kFiles = [@WOBBLIX_SITE_FILES@];

const scope = new URL(self.registration.scope);
// The scope is in the name: one origin may serve the site in two places (a
// board at /play/, a copy at /), each with its own worker and cache.
const kPrefix = `wobblix-site ${scope.pathname} `;
const kCache = kPrefix + kVersion;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache, so the files are this build's.
  const requests = kFiles.map((name) => new Request(new URL(name, scope), { cache: 'no-cache' }));
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(requests)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(kPrefix) && name !== kCache).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page asks once it has loaded everything it needs, so a new build
// never serves half of a page the old one began.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

function listedName(request) {
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  // The page itself, whatever its query (?replay=, ?test); any other file
  // asked with a query is not one of ours.
  if (request.mode === 'navigate') return name === '' || name === 'index.html' ? 'index.html' : null;
  return !url.search && kFiles.includes(name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  const name = listedName(event.request);
  if (!name) return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(new URL(name, scope)))
    .then((kept) => kept || fetch(event.request)));
});
