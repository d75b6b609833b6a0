// Sweet Link's service worker: on install it caches every file of one build
// (named by the build's content) and checks each against its hash, then
// serves the game from that cache, so it starts and plays with no network.
// A new build is fetched in the background and serves the next start; a
// page already running keeps asking for its own build's files (each request
// names the build) and keeps getting them, from the previous build's cache,
// which is kept until the build after. So no page ever mixes two builds.
// Only the pages' languages are cached at install (an English page needs
// the English pictures, not the shared ones they replace; a Chinese page
// needs no English file); a file of the build that was left out is fetched
// when a page asks for it and kept from then on.
// Pictures: only the density and the format the pages draw with (they say
// so in the notes' "device"; see pictures.js) are cached at install; another
// density, asked for later (a window moved to another screen), is fetched
// and kept as a file left out is.
importScripts("pictures.js?v=__VERSION__");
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

// A page's language, by the game's rule: ?lang= on its address, else the
// browser's. The packer puts the rule here (sweetlinkLanguages).
/*__LANGUAGES__*/
const languageOf = (tag) => sweetlinkLanguages.of(tag);

// The languages of the game's pages open now (a new visit or a page asking
// for an update); with none open, the browser's.
async function pageLanguages() {
  const langs = new Set();
  for (const c of await self.clients.matchAll({ type: "window", includeUncontrolled: true }))
    langs.add(languageOf(new URL(c.url).searchParams.get("lang") || self.navigator.language));
  if (langs.size === 0) langs.add(languageOf(self.navigator.language));
  return langs;
}

// The files pages in these languages use: a language's own pictures
// (assets/lang/L/...) and every shared one not replaced in all of them.
function filesFor(list, langs) {
  const paths = new Set(list.files.map((f) => f.path));
  return list.files.filter((f) => {
    const m = /^assets\/lang\/([^/]+)\//.exec(f.path);
    if (m) return langs.has(m[1]);
    if (!f.path.startsWith("assets/")) return true;
    const rest = f.path.slice("assets/".length);
    return ![...langs].every((l) => paths.has("assets/lang/" + l + "/" + rest));
  });
}

// Fetches one file of this build and checks it against its hash.
async function fetchChecked(f) {
  const r = await fetch(f.path + "?v=" + VERSION, { cache: "no-cache" });
  if (!r.ok) throw new Error(f.path + ": HTTP " + r.status);
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await r.clone().arrayBuffer()));
  const hash = [...digest.slice(0, 8)].map((b) => b.toString(16).padStart(2, "0")).join("");
  if (hash !== f.hash) throw new Error(f.path + " is not the file of build " + VERSION);
  return r;
}

async function install() {
  const list = await (await fetch("files.json?v=" + VERSION, { cache: "no-cache" })).json();
  if (list.version !== VERSION) throw new Error("the server holds another build than this worker's");
  const cache = await caches.open(CACHE);
  // A server that changed builds halfway through fails the install (the
  // next visit tries again), so a cache never holds two builds' files.
  const langs = await pageLanguages(), device = await self.sweetlinkPictures.rememberedDevice();
  const wanted = device ? self.sweetlinkPictures.filesFor(list, langs, device.density, device.webp) : filesFor(list, langs);
  await Promise.all(wanted.map(async (f) => {
    const r = await fetchChecked(f);
    await cache.put(scoped(f.path), r.clone());
    if (f.path === "index.html") await cache.put(scoped("./"), r);
  }));
  await cache.put(scoped("files.json"), new Response(JSON.stringify(list), { headers: { "Content-Type": "application/json" } }));
  await self.skipWaiting();
}

// A file of a cached build that was left out at install (another
// language's): fetched, checked and kept in that build's cache. Anything
// else, or a server that moved on to another build, goes to the network as
// asked.
async function fetchLeftOut(request, name, path) {
  const cache = await caches.open(name);
  const listed = await cache.match(scoped("files.json"));
  const f = listed && name === CACHE ? (await listed.json()).files.find((e) => scoped(e.path) === path) : null;
  if (!f) return fetch(request);
  try {
    const r = await fetchChecked(f);
    await cache.put(path, r.clone());
    return r;
  } catch {
    return fetch(request);
  }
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
      return fetchLeftOut(event.request, name, url.origin + url.pathname);
    }
    return fetch(event.request);
  })());
});
