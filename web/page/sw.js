// Sweet Link's service worker: on install it caches the files of one build
// (named by the build's content) and checks each against its hash, then
// serves the game from that cache, so it starts and plays with no network.
//
// Every file is checked against its hash each time it is served: a damaged
// entry is fetched again and kept; with no network it is never served (the
// page says the game must be opened online once). The build's list is
// checked against the hash pack.mjs stamped here.
//
// A new build is fetched in the background and serves the next start. A
// page already running keeps asking for its own build's files (each request
// names the build) and keeps getting them from its build's cache, which is
// kept for as long as a page of that build is open, however many builds
// come after. A file of a build no cache holds comes from the network only
// if it is that build's; else the page is told another build has come
// (HTTP 409), never given it. So no page ever mixes two builds.
//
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
const LIST_HASH = "__LIST_HASH__";
const CACHE = "sweetlink-" + VERSION;
const META = "sweetlink-meta";

const scoped = (path) => new URL(path, self.registration.scope).href;
const hex = (buffer) => [...new Uint8Array(buffer).slice(0, 8)].map((b) => b.toString(16).padStart(2, "0")).join("");
const digest = async (buffer) => hex(await crypto.subtle.digest("SHA-256", buffer));
const sleep = (ms) => new Promise((res) => setTimeout(res, ms));

// Why a file could not be had from the network.
class Refused extends Error {
  constructor(message, { status = 0, otherBuild = false } = {}) {
    super(message);
    this.status = status;
    this.otherBuild = otherBuild;
  }
}

// A file as it is kept and served: its bytes and its type, nothing of the
// transfer (the body is no longer gzipped).
const answer = (body, type) => new Response(body, { headers: { "Content-Type": type || "application/octet-stream" } });

// Fetches one file of a build and checks it against its hash; tries again
// a few times when asked (installing), else once (the page retries itself).
async function fetchChecked(f, version, tries = 1) {
  for (let i = 0; ; ++i) {
    try {
      const r = await fetch(scoped(f.path) + "?v=" + version, { cache: "no-cache" });
      if (!r.ok) throw new Refused(f.path + ": HTTP " + r.status, { status: r.status });
      const body = await r.arrayBuffer();
      if ((await digest(body)) !== f.hash) throw new Refused(f.path + " is not the file of build " + version, { otherBuild: true });
      return answer(body, r.headers.get("Content-Type"));
    } catch (err) {
      if (i + 1 >= tries || err.otherBuild) throw err;
      await sleep(500 * 2 ** i);
    }
  }
}

// ---- the builds' lists -------------------------------------------------------------
// version -> {text, byPath}, each checked once in this worker's life; the
// builds whose kept list is damaged and could not be fetched again.
const lists = new Map();
const damagedLists = new Set();
const metaText = async (key) => {
  const r = await (await caches.open(META)).match(key);
  return r ? r.text() : null;
};
// A build's list, from its cache or else the network, checked against the
// hash this worker was stamped with (its own build) or the one kept when
// that build was installed. Null when it cannot be had.
async function listOf(version) {
  if (lists.has(version)) return lists.get(version);
  const expected = version === VERSION ? LIST_HASH : await metaText("listhash/" + version);
  const name = "sweetlink-" + version;
  const cached = (await caches.has(name)) ? await caches.open(name) : null;
  const fits = async (buffer) => {
    if (expected) return (await digest(buffer)) === expected;
    try {
      return JSON.parse(new TextDecoder().decode(buffer)).version === version;
    } catch {
      return false;
    }
  };
  let buffer = null;
  const hit = cached && (await cached.match(scoped("files.json")));
  if (hit) {
    buffer = await hit.arrayBuffer();
    if (!(await fits(buffer))) buffer = null;
  }
  if (!buffer) {
    try {
      const r = await fetch(scoped("files.json") + "?v=" + version, { cache: "no-cache" });
      buffer = r.ok ? await r.arrayBuffer() : null;
    } catch {
      buffer = null;
    }
    if (!buffer || !(await fits(buffer))) {
      if (hit) damagedLists.add(version);
      return null;
    }
    damagedLists.delete(version);
    if (cached) await cached.put(scoped("files.json"), answer(buffer.slice(0), "application/json"));
  }
  const text = new TextDecoder().decode(buffer);
  const list = JSON.parse(text);
  if (list.version !== version) return null;
  const entry = { text, hash: await digest(buffer), byPath: new Map(list.files.map((f) => [f.path, f])) };
  lists.set(version, entry);
  return entry;
}

// ---- install --------------------------------------------------------------------------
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

async function install() {
  const listed = await fetchChecked({ path: "files.json", hash: LIST_HASH }, VERSION, 3).catch((err) => {
    throw err.otherBuild ? new Error("the server holds another build than this worker's") : err;
  });
  const text = await listed.clone().text();
  const list = JSON.parse(text);
  const cache = await caches.open(CACHE);
  // A server that changed builds halfway through fails the install (the
  // next visit tries again), so a cache never holds two builds' files.
  const langs = await pageLanguages(), device = await self.sweetlinkPictures.rememberedDevice();
  const wanted = device ? self.sweetlinkPictures.filesFor(list, langs, device.density, device.webp) : filesFor(list, langs);
  await Promise.all(wanted.map(async (f) => {
    await cache.put(scoped(f.path), await fetchChecked(f, VERSION, 3));
  }));
  await cache.put(scoped("files.json"), answer(text, "application/json"));
  await (await caches.open(META)).put("listhash/" + VERSION, new Response(LIST_HASH));
}

// The new worker waits until a page of the game says it has all it wanted
// ("take-over"): Chromium lets a worker that skips waiting while the old
// one still serves requests wait minutes to take over, and navigations
// wait with it. With no page open it takes over at the next visit.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") event.waitUntil(self.skipWaiting());
});

// ---- activate: take the open pages; old builds go once no page uses them ------------------
self.addEventListener("activate", (event) => {
  // Only the taking over: a page loading now waits for this and nothing more.
  event.waitUntil(self.clients.claim());
});

// The build each open page runs, as its requests name it: kept in META so
// that the next worker knows which caches pages still read.
const noted = new Set();
function noteClient(event, id, version) {
  if (!id || noted.has(id + "/" + version)) return;
  noted.add(id + "/" + version);
  event.waitUntil(caches.open(META).then((meta) => meta.put("client/" + encodeURIComponent(id), new Response(version))));
}
// Removes the caches of builds no open page runs, once per worker.
let cleaned = false;
async function cleanUp() {
  const meta = await caches.open(META);
  const live = new Set((await self.clients.matchAll({ includeUncontrolled: true, type: "all" })).map((c) => c.id));
  const keep = new Set([VERSION]);
  for (const key of await meta.keys()) {
    const m = /\/client\/([^/]+)$/.exec(new URL(key.url).pathname);
    if (!m) continue;
    if (live.has(decodeURIComponent(m[1]))) keep.add(await (await meta.match(key)).text());
    else await meta.delete(key);
  }
  for (const name of await caches.keys()) {
    if (!name.startsWith("sweetlink-") || name === META) continue;
    const version = name.slice("sweetlink-".length);
    if (keep.has(version)) continue;
    await caches.delete(name);
    await meta.delete("listhash/" + version);
  }
}

// ---- serving ---------------------------------------------------------------------------
// Said to the player when the kept copy is damaged and the network is away.
const damagedWords = {
  en: "The copy of Sweet Link kept on this device is damaged. Open the game once with a connection to repair it.",
  zh: "保存在此设备上的甜蜜连连已损坏。请连上网络打开一次游戏来修复。",
};
function damaged(request) {
  if (request.mode !== "navigate")
    return new Response("damaged", { status: 503, headers: { "X-Sweetlink": "damaged", "Content-Type": "text/plain" } });
  const lang = languageOf(new URL(request.url).searchParams.get("lang") || self.navigator.language);
  const page = "<!doctype html><html lang=\"" + (lang === "zh" ? "zh-CN" : "en") + "\"><meta charset=\"utf-8\">" +
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Sweet Link</title>" +
    "<body style=\"margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;" +
    "background:#f8a5c2;color:#7a2048;font:17px/1.4 sans-serif;text-align:center;padding:0 24px\">" +
    "<p id=\"status\">" + damagedWords[lang] + "</p></body></html>";
  return new Response(page, { status: 503, headers: { "X-Sweetlink": "damaged", "Content-Type": "text/html; charset=utf-8" } });
}
const otherBuild = () => new Response("another build", { status: 409, headers: { "X-Sweetlink": "other-build" } });

async function serve(event, url, version, path) {
  const list = await listOf(version);
  // A build with no list here or on the server: the server has moved on.
  if (!list) return damagedLists.has(version) ? damaged(event.request) : version === VERSION ? fetch(event.request) : otherBuild();
  if (path === "files.json") {
    // Served from the checked copy; a damaged kept one is put right.
    const name = "sweetlink-" + version;
    if (await caches.has(name)) {
      const cache = await caches.open(name);
      const kept = await cache.match(scoped("files.json"));
      if (!kept || (await digest(await kept.arrayBuffer())) !== list.hash) await cache.put(scoped("files.json"), answer(list.text, "application/json"));
    }
    return answer(list.text, "application/json");
  }
  const f = list.byPath.get(path);
  if (!f) return fetch(event.request);  // not a file of the game
  const name = "sweetlink-" + version;
  const cache = (await caches.has(name)) ? await caches.open(name) : null;
  const hit = cache && (await cache.match(scoped(path)));
  if (hit) {
    const body = await hit.arrayBuffer();
    if ((await digest(body)) === f.hash) return answer(body, hit.headers.get("Content-Type"));
  }
  try {
    const r = await fetchChecked(f, version);
    if (cache) await cache.put(scoped(path), r.clone());
    return r;
  } catch (err) {
    if (err.otherBuild) return otherBuild();
    if (hit) return damaged(event.request);
    if (err.status) return new Response("not found", { status: err.status });
    return Response.error();  // no network: the page tries again
  }
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  const scope = new URL(self.registration.scope);
  if (event.request.method !== "GET" || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let path = decodeURIComponent(url.pathname.slice(scope.pathname.length));
  if (path === "") path = "index.html";
  const named = url.searchParams.get("v");
  const version = named || VERSION;
  if (named) noteClient(event, event.clientId, named);
  if (!cleaned) {
    cleaned = true;
    event.waitUntil(cleanUp().catch(() => {}));
  }
  event.respondWith(serve(event, url, version, path));
});
