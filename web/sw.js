// Round Rush's service worker: after the first visit the game starts offline. Requests go to the
// network first (so a new build is picked up at once) and every answer is kept; without a
// network the kept answer serves.
"use strict";
const CACHE = "round-rush";
const SHELL = ["./", "index.html", "round-rush.js", "round-rush.wasm", "round-rush.data",
               "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((c) => c.put(request, copy));
        }
        return response;
      })
      .catch(() => caches.match(request, { ignoreSearch: true }).then((r) => r || Response.error()))
  );
});
