// Starts Sweet Link on the page: the loading screen with its progress bar,
// the service worker, app.wasm and app.js, then the game on the canvas. The
// loading screen stays until the first scene is drawn with all its images.
// window.sweetlink is the page's face for tests and tools: run(text) plays
// script commands in real time (run(text, {instant: true}) at once, in
// virtual time), dump() returns the game's state.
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

  // The worker that keeps the game for offline play, registered once the
  // first frame is up so that its caching does not compete with the start;
  // it also looks for a newer build (without network that fails quietly).
  const registerWorker = async (device) => {
    if (!("serviceWorker" in navigator)) return;
    try {
      await window.sweetlinkPictures.rememberDevice(device);  // the pictures it caches
      const reg = await navigator.serviceWorker.register("sw.js");
      reg.update().catch(() => {});
      sl.offlineReady = navigator.serviceWorker.ready.then(() => true);
    } catch (err) {
      console.warn("sweetlink: the service worker is not registered (" + err.message + ")");
    }
  };

  // Compiles the wasm as its bytes arrive, counting them for the bar.
  const compileWithProgress = async (url, onBytes) => {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ": HTTP " + r.status);
    let got = 0;
    const counted = r.body && typeof TransformStream !== "undefined" && WebAssembly.compileStreaming
      ? new Response(r.body.pipeThrough(new TransformStream({
        transform(chunk, c) {
          got += chunk.length;
          onBytes(got);
          c.enqueue(chunk);
        },
      })), { headers: { "Content-Type": "application/wasm" } })
      : null;
    if (counted) return WebAssembly.compileStreaming(counted);
    const bytes = await r.arrayBuffer();
    onBytes(bytes.byteLength);
    return WebAssembly.compile(bytes);
  };

  const loadScript = (src) => new Promise((res, rej) => {
    const s = document.createElement("script");
    s.src = src;
    s.onload = res;
    s.onerror = () => rej(new Error("cannot load " + src));
    document.head.appendChild(s);
  });

  // The build this page is: index.html names it in boot.js's address.
  const build = new URL(document.currentScript.src).searchParams.get("v");

  const start = async () => {
    const v = "?v=" + build;
    const pictures = window.sweetlinkPictures, webpAsked = pictures.webp();
    show(0, "Loading…");
    // The code is fetched and compiled at once, the list of files beside it.
    let sizes = { code: 0 }, codeGot = 0, jsGot = 0;
    const progress = () => show(0.85 * (codeGot + jsGot) / Math.max(1, sizes.code, codeGot + jsGot));
    const compiled = compileWithProgress("app.wasm" + v, (n) => ((codeGot = n), progress()));
    compiled.catch(() => {});
    const script = loadScript("app.js" + v);
    script.catch(() => {});
    let list;
    try {
      list = await (await fetch("files.json" + v, { cache: "no-cache" })).json();
    } catch (err) {
      fail("Sweet Link cannot be loaded. Check the connection and try again.", err);
      return;
    }
    if (list.version !== build) {
      // The server changed builds between the page and its list: start again, once.
      if (!sessionStorage.getItem("sweetlink-restarted")) {
        sessionStorage.setItem("sweetlink-restarted", "1");
        location.reload();
        return;
      }
      fail("Sweet Link is being updated. Try again in a moment.");
      return;
    }
    sessionStorage.removeItem("sweetlink-restarted");
    sl.version = list.version;
    sl.files = list.files;
    const byPath = new Map(list.files.map((f) => [f.path, f]));
    const size = (p) => (byPath.get(p) || { bytes: 0 }).bytes;
    sizes.code = size("app.wasm") + size("app.js");
    // The first scene's images, fetched while the code arrives and compiles.
    const lang = sweetlinkLanguages.of(new URLSearchParams(location.search).get("lang") || navigator.language);
    // Pictures at the density this screen draws them at, as WebP where the browser takes it.
    const device = { density: pictures.densityNow(canvas), webp: await webpAsked };
    sl.device = device;
    const paths = new Set(byPath.keys());
    const resolve = (p) => pictures.siteFile(paths, p, lang, device.density, device.webp);
    const early = new Map((list.first || []).map(resolve).filter((p) => byPath.has(p)).map((p) => [p, fetch(p + v)]));
    for (const r of early.values()) r.catch(() => {});
    sl.earlyFiles = [...early.keys()].map((p) => p.replace(/\.webp$/, ".png"));  // as the engine names them
    try {
      await script;
      jsGot = size("app.js");
      progress();
      await compiled;
    } catch (err) {
      fail("Sweet Link cannot be loaded. Check the connection and try again.", err);
      return;
    }
    sl.timings.code = performance.now();

    const Module = {
      canvas,
      gameVersion: list.version,
      gameFiles: list.files,
      early,
      pictureFile: (url) => pictures.asWebp(paths, url, device.webp),
      // Instantiated from the module compiled while it arrived.
      instantiateWasm: (imports, done) => {
        compiled.then((module) => WebAssembly.instantiate(module, imports)).then((instance) => done(instance, null),
          (err) => fail("Sweet Link could not start.", err));
        return {};
      },
      noInitialRun: false,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      onAbort: (what) => fail("Sweet Link stopped: " + what),
      preRun: [
        (m) => {
          // The engine learns its pictures' sizes from their list before any pixels arrive.
          m.FS.mkdirTree("/assets");
          m.FS.writeFile("/assets/pictures.list", list.pictures || "");
          m.web.attach();
          for (const p of early.keys()) m.web.loadImage(p.replace(/\.webp$/, ".png"));  // named as the engine names it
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
    sl.run = (text, options) => (options && options.instant ? web.runNow(String(text)) : web.run(String(text)));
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
    await new Promise((res) => requestAnimationFrame(res));
    sl.firstFrameImages = [...web.images.keys()];
    show(1);
    loader.classList.add("done");
    sl.timings.firstFrame = performance.now();
    performance.mark("sweetlink-first-frame");
    resolveReady();
    registerWorker(device);

    // Then the rest of the game's images (at this screen's density) and
    // sounds in this page's language (not the shared pictures it replaces),
    // a few at a time, so that later screens draw at once.
    const rest = pictures.filesFor(list, [lang], device.density, device.webp).filter((f) => f.path.startsWith("assets/"));
    let next = 0;
    const worker = async () => {
      while (next < rest.length) {
        const f = rest[next++];
        if (/\.(png|webp)$/.test(f.path) && !f.path.startsWith("assets/icons/")) {
          const e = web.loadImage(f.path.replace(/\.webp$/, ".png"));  // named as the engine names it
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
