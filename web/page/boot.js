// Starts Sweet Link on the page: the loading screen with its progress bar,
// the service worker, app.wasm and app.js, then the game on the canvas. The
// loading screen stays until the first scene is drawn with all its images.
// window.sweetlink is the page's face for tests and tools: run(text) plays
// script commands, dump() returns the game's state.
(function () {
  "use strict";
  const $ = (id) => document.getElementById(id);
  const loader = $("loader"), bar = $("bar"), status = $("status");
  const canvas = $("game");
  let resolveReady, rejectReady;
  const sl = (window.sweetlink = {
    ready: new Promise((res, rej) => ((resolveReady = res), (rejectReady = rej))),
    version: null,
    offlineReady: null,
    timings: { start: performance.now() },
  });
  sl.ready.catch(() => {});

  const show = (fraction, text) => {
    const pct = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    bar.style.width = pct + "%";
    loader.setAttribute("aria-valuenow", String(pct));
    if (text !== undefined) status.textContent = text;
  };
  const fail = (text, err) => {
    console.error("sweetlink: " + text + (err ? ": " + (err.message || err) : ""));
    show(0, text);
    loader.classList.remove("done");
    rejectReady(new Error(text));
  };

  // A newer build found on an earlier visit takes over before anything of
  // this one is used; then the page starts again on it.
  const serviceWorker = async () => {
    if (!("serviceWorker" in navigator)) return false;
    let reg;
    try {
      reg = await navigator.serviceWorker.register("sw.js");
    } catch (err) {
      console.warn("sweetlink: no offline play (" + err.message + ")");
      return false;
    }
    sl.offlineReady = navigator.serviceWorker.ready.then(() => true);
    if (reg.waiting && navigator.serviceWorker.controller) {
      const changed = new Promise((res) => navigator.serviceWorker.addEventListener("controllerchange", res, { once: true }));
      reg.waiting.postMessage("take-over");
      await changed;
      location.reload();
      return true;
    }
    return false;
  };

  const fetchWithProgress = async (url, expected, onBytes) => {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ": HTTP " + r.status);
    if (!r.body || !r.body.getReader) {
      const b = new Uint8Array(await r.arrayBuffer());
      onBytes(b.length);
      return b;
    }
    const reader = r.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      onBytes(Math.min(got, expected || got));
    }
    const out = new Uint8Array(got);
    let at = 0;
    for (const p of parts) out.set(p, at), (at += p.length);
    return out;
  };

  const loadScript = (src) => new Promise((res, rej) => {
    const s = document.createElement("script");
    s.src = src;
    s.onload = res;
    s.onerror = () => rej(new Error("cannot load " + src));
    document.head.appendChild(s);
  });

  // The engine reads an image's size from its file's header before the
  // pixels arrive: each image gets its header in the in-memory file system.
  const pngHeader = (w, h) => {
    const b = new Uint8Array(24);
    b.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
    const dv = new DataView(b.buffer);
    dv.setUint32(16, w);
    dv.setUint32(20, h);
    return b;
  };

  const start = async () => {
    if (await serviceWorker()) return;
    let list;
    try {
      const r = await fetch("files.json", { cache: "no-cache" });
      list = await r.json();
    } catch (err) {
      fail("Sweet Link cannot be loaded. Check the connection and try again.", err);
      return;
    }
    sl.version = list.version;
    sl.files = list.files;
    const byPath = new Map(list.files.map((f) => [f.path, f]));
    const size = (p) => (byPath.get(p) || { bytes: 0 }).bytes;
    const v = "?v=" + list.version;
    // The code is most of the wait; the first scene's images the rest.
    const codeBytes = size("app.wasm") + size("app.js");
    let codeGot = 0, jsGot = 0;
    const progress = () => show(0.85 * (codeGot + jsGot) / Math.max(1, codeBytes));
    show(0, "Loading…");
    let wasm;
    try {
      [wasm] = await Promise.all([
        fetchWithProgress("app.wasm" + v, size("app.wasm"), (n) => ((codeGot = n), progress())),
        loadScript("app.js" + v).then(() => ((jsGot = size("app.js")), progress())),
      ]);
    } catch (err) {
      fail("Sweet Link cannot be loaded. Check the connection and try again.", err);
      return;
    }
    sl.timings.code = performance.now();

    const Module = {
      canvas,
      gameVersion: list.version,
      gameFiles: list.files,
      wasmBinary: wasm,
      noInitialRun: false,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      onAbort: (what) => fail("Sweet Link stopped: " + what),
      preRun: [
        (m) => {
          for (const f of list.files) {
            if (!f.width || !f.path.startsWith("assets/")) continue;
            const dir = "/" + f.path.slice(0, f.path.lastIndexOf("/"));
            m.FS.mkdirTree(dir);
            m.FS.writeFile("/" + f.path, pngHeader(f.width, f.height));
          }
          m.web.attach();
        },
      ],
    };
    let game;
    try {
      game = await SweetLink(Module);
    } catch (err) {
      fail("Sweet Link could not start.", err);
      return;
    }
    const web = game.web;
    sl.run = (text) => web.run(String(text));
    sl.dump = () => web.dump();
    sl.stats = () => web.stats();
    sl.audio = () => Object.assign({ state: web.audio.state() }, web.audio.stats);
    sl.module = game;

    // The loading screen goes once a frame has been drawn with every image
    // it asked for.
    await new Promise((res) => {
      const check = () => {
        const s = web.stats();
        let asked = 0, here = 0;
        for (const [, e] of web.images) (asked++, e.state !== "loading" && here++);
        show(0.85 + 0.15 * (asked ? here / asked : 0));
        if (s.framesDrawn > 0 && s.imagesPending === 0 && asked > 0 && here === asked) res();
        else requestAnimationFrame(check);
      };
      check();
    });
    // One more frame, so the frame with every image is on the screen.
    await new Promise((res) => requestAnimationFrame(() => requestAnimationFrame(res)));
    show(1);
    loader.classList.add("done");
    sl.timings.firstFrame = performance.now();
    performance.mark("sweetlink-first-frame");
    resolveReady();

    // Then the rest of the game's images and sounds, a few at a time, so
    // that later screens draw at once.
    const lang = (new URLSearchParams(location.search).get("lang") || navigator.language || "").toLowerCase().startsWith("zh") ? "zh" : "en";
    const rest = list.files.filter((f) => f.path.startsWith("assets/") &&
      (!f.path.startsWith("assets/lang/") || f.path.startsWith("assets/lang/" + lang + "/")));
    let next = 0;
    const worker = async () => {
      while (next < rest.length) {
        const f = rest[next++];
        if (f.path.endsWith(".png") && !f.path.startsWith("assets/icons/")) {
          const e = web.loadImage(f.path);
          while (e.state === "loading") await new Promise((r) => setTimeout(r, 20));
        } else if (f.path.endsWith(".mp3")) {
          web.audio.preload(f.path);
        }
      }
    };
    await Promise.all([worker(), worker(), worker()]);
    sl.timings.everything = performance.now();
  };
  start().catch((err) => fail("Sweet Link could not start.", err));
})();
