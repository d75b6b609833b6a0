// Sweet Link's service worker: on install it caches every file of one build
// (named by the build's content), then serves the game from that cache, so
// it starts and plays with no network. A new build is fetched in the
// background and takes over on the page's next start, never mid-game: each
// page asks for its files with its build's version and gets that build's.
const VERSION = "__VERSION__";
const CACHE = "sweetlink-" + VERSION;

const scoped = (path) => new URL(path, self.registration.scope).href;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const list = await (await fetch("files.json?v=" + VERSION, { cache: "reload" })).json();
    if (list.version !== VERSION) throw new Error("the server holds another build than this worker's");
    const cache = await caches.open(CACHE);
    await Promise.all(list.files.map(async (f) => {
      const r = await fetch(f.path + "?v=" + VERSION, { cache: "reload" });
      if (!r.ok) throw new Error(f.path + ": HTTP " + r.status);
      await cache.put(scoped(f.path), r.clone());
      if (f.path === "index.html") await cache.put(scoped("./"), r);
    }));
    const r = await fetch("files.json?v=" + VERSION, { cache: "reload" });
    await cache.put(scoped("files.json"), r);
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith("sweetlink-") && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// A page that found this build waiting asks it to take over before it starts.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  const wanted = url.searchParams.get("v");
  event.respondWith((async () => {
    const name = wanted ? "sweetlink-" + wanted : CACHE;
    if (!wanted || (await caches.has(name))) {
      const cache = await caches.open(name);
      const hit = await cache.match(url.origin + url.pathname);
      if (hit) return hit;
    }
    return fetch(event.request);
  })());
});
