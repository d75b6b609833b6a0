// Sweet Link's service worker: on install it caches every file of one build
// (named by the build's content) and checks each against its hash, then
// serves the game from that cache, so it starts and plays with no network.
// A new build is fetched in the background and serves the next start; a
// page already running keeps asking for its own build's files (each request
// names the build) and keeps getting them, from the previous build's cache,
// which is kept until the build after. So no page ever mixes two builds.
const VERSION = "__VERSION__";
const CACHE = "sweetlink-" + VERSION;
const META = "sweetlink-meta";

const scoped = (path) => new URL(path, self.registration.scope).href;

self.addEventListener("install", (event) => {
  event.waitUntil(install().catch(async (err) => {
    // Kept for whoever looks (the page, a test); the next visit tries again.
    await (await caches.open(META)).put("install-error", new Response(VERSION + ": " + err.message));
    await caches.delete(CACHE);
    throw err;
  }));
});

async function install() {
  const list = await (await fetch("files.json?v=" + VERSION, { cache: "no-cache" })).json();
  if (list.version !== VERSION) throw new Error("the server holds another build than this worker's");
  const cache = await caches.open(CACHE);
  // A server that changed builds halfway through fails the install (the
  // next visit tries again), so a cache never holds two builds' files.
  await Promise.all(list.files.map(async (f) => {
    const r = await fetch(f.path + "?v=" + VERSION, { cache: "no-cache" });
    if (!r.ok) throw new Error(f.path + ": HTTP " + r.status);
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await r.clone().arrayBuffer()));
    const hash = [...digest.slice(0, 8)].map((b) => b.toString(16).padStart(2, "0")).join("");
    if (hash !== f.hash) throw new Error(f.path + " is not the file of build " + VERSION);
    await cache.put(scoped(f.path), r.clone());
    if (f.path === "index.html") await cache.put(scoped("./"), r);
  }));
  await cache.put(scoped("files.json"), new Response(JSON.stringify(list), { headers: { "Content-Type": "application/json" } }));
  await self.skipWaiting();
}

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    // Keep this build and the one before it (pages still running it).
    const meta = await caches.open(META);
    const last = await meta.match("current");
    const previous = last ? await last.text() : "";
    for (const name of await caches.keys())
      if (name.startsWith("sweetlink-") && name !== META && name !== CACHE && name !== "sweetlink-" + previous)
        await caches.delete(name);
    if (previous !== VERSION) {
      await meta.put("previous", new Response(previous));
      await meta.put("current", new Response(VERSION));
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  const wanted = url.searchParams.get("v");
  event.respondWith((async () => {
    const name = wanted ? "sweetlink-" + wanted : CACHE;
    if (await caches.has(name)) {
      const hit = await (await caches.open(name)).match(url.origin + url.pathname);
      if (hit) return hit;
    }
    return fetch(event.request);
  })());
});
