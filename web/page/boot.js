// Starts Sweet Link on the page: the loading screen with its progress bar,
// app.wasm and app.js, then the game on the canvas, then the service worker
// that keeps it for offline play. The loading screen stays until the first
// scene is drawn with all its images.
//
// Every file of the game is fetched through getFile: retried with growing
// pauses while the page lives (at once when the network comes back or the
// page is shown again), checked against the build's list, and a fetch cut
// off because the page is being left is neither an error nor a failure (it
// is fetched again if the page comes back from the back-forward cache).
// What cannot be had (no WebGL, code this browser cannot run, a file the
// server does not have) is said on the page in its language, never left as
// a black page.
//
// window.sweetlink is the page's face for tests and tools: run(text) plays
// script commands in real time (run(text, {instant: true}) at once, in
// virtual time), dump() returns the game's state, errors lists every
// uncaught error of the page.
(function () {
  "use strict";
  const $ = (id) => document.getElementById(id);
  const loader = $("loader"), bar = $("bar"), status = $("status"), notice = $("notice");
  const canvas = $("game");
  let resolveReady, rejectReady;
  const sl = (window.sweetlink = {
    ready: new Promise((res, rej) => ((resolveReady = res), (rejectReady = rej))),
    version: null,
    offlineReady: null,
    timings: { start: performance.now() },
    errors: [],
  });
  sl.ready.catch(() => {});
  window.addEventListener("error", (e) => sl.errors.push(String(e.message || e)));
  window.addEventListener("unhandledrejection", (e) => sl.errors.push(String(e.reason && e.reason.message || e.reason)));

  // ---- the page's language and words -------------------------------------------
  // ?lang= on the address, else the browser's, by the game's own rule (languages.js, made by the build).
  const lang = sweetlinkLanguages.of(new URLSearchParams(location.search).get("lang") || navigator.language);
  const words = {
    en: {
      loading: "Loading…",
      waiting: "Waiting for the network…",
      noWebGL: "Sweet Link draws with WebGL, which this browser has turned off. Turn on WebGL (in some browsers " +
        "called hardware or graphics acceleration) in the browser's settings, then reload the page.",
      noCode: "Sweet Link cannot run in this browser: its WebAssembly does not run here. Try an up-to-date " +
        "browser, or turn WebAssembly (JavaScript optimisation) on in the browser's settings.",
      cannotStart: "Sweet Link could not start in this browser. Reload the page to try again.",
      missing: (name) => "A file of Sweet Link is missing on the server (" + name + "). Reload the page in a " +
        "moment; if it stays missing, the game is being updated.",
      updating: "Sweet Link is being updated. Reload the page in a moment.",
      newBuild: "A new version of Sweet Link is ready. Reload the page to play it.",
      openOnline: "The copy of Sweet Link kept on this device is damaged. Open the game once with a " +
        "connection to repair it.",
    },
    zh: {
      loading: "正在载入…",
      waiting: "正在等待网络…",
      noWebGL: "甜蜜连连用 WebGL 绘图，但此浏览器已将其关闭。请在浏览器设置中开启 WebGL（有的浏览器称为" +
        "“硬件加速”或“图形加速”），然后重新载入页面。",
      noCode: "甜蜜连连无法在此浏览器中运行：这里不能运行它的 WebAssembly。请换用最新的浏览器，或在浏览器设置中" +
        "开启 WebAssembly（JavaScript 优化）。",
      cannotStart: "甜蜜连连无法在此浏览器中启动。请重新载入页面再试。",
      missing: (name) => "服务器上缺少甜蜜连连的一个文件（" + name + "）。请稍后重新载入页面；如果仍然缺少，" +
        "说明游戏正在更新。",
      updating: "甜蜜连连正在更新。请稍后重新载入页面。",
      newBuild: "甜蜜连连有新版本了。请重新载入页面来玩新版本。",
      openOnline: "保存在此设备上的甜蜜连连已损坏。请连上网络打开一次游戏来修复。",
    },
  }[lang === "zh" ? "zh" : "en"];
  document.documentElement.lang = lang === "zh" ? "zh-CN" : lang;

  // ---- the loading screen and the notice -----------------------------------------
  let shown = 0, firstFrame = false, stopped = false;
  // The bar only moves forward.
  const show = (fraction) => {
    const pct = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    if (pct <= shown) return;
    shown = pct;
    bar.style.width = pct + "%";
    loader.setAttribute("aria-valuenow", String(pct));
  };
  // Before the first frame the loading screen says it; after, a notice over the game.
  const say = (text) => {
    if (stopped) return;
    if (!firstFrame) {
      status.textContent = text || words.loading;
      return;
    }
    notice.textContent = text || "";
    notice.hidden = !text;
  };
  // The game cannot go on: the loading screen comes back with why.
  const stop = (text, err) => {
    if (stopped) return;
    if (err) console.error("sweetlink: " + text + ": " + (err.message || err));
    else console.warn("sweetlink: " + text);
    say(text);
    stopped = true;
    notice.hidden = true;
    loader.classList.add("stopped");
    loader.classList.remove("done");
    loader.setAttribute("role", "alert");
    rejectReady(new Error(text));
  };
  say(words.loading);

  // ---- the page's life: left, shown again, the network back ----------------------------
  let leaving = false, departures = 0;
  const wakers = new Set();
  const wakeAll = () => {
    for (const w of [...wakers]) w();
  };
  window.addEventListener("pagehide", () => {
    leaving = true;
    departures++;
  });
  window.addEventListener("pageshow", () => {
    leaving = false;
    wakeAll();
  });
  window.addEventListener("online", wakeAll);
  // Waits ms, or less if the network comes back or the page is shown again.
  const pause = (ms) => new Promise((res) => {
    const done = () => {
      clearTimeout(t);
      wakers.delete(done);
      res();
    };
    const t = setTimeout(done, ms);
    wakers.add(done);
  });
  // Resolves once the page is not being left.
  const back = () => (leaving ? new Promise((res) => {
    const done = () => {
      if (leaving) return;
      wakers.delete(done);
      res();
    };
    wakers.add(done);
  }) : Promise.resolve());

  // ---- fetching the game's files -------------------------------------------------------
  // The build this page is: index.html names it in boot.js's address.
  const build = new URL(document.currentScript.src).searchParams.get("v");
  let list = null, byPath = new Map(), listed;
  const listArrived = new Promise((res) => (listed = res));
  // What stops the fetching of a file for good, with the words for the player.
  class Stop extends Error {
    constructor(text, detail) {
      super(detail || text);
      this.text = text;
    }
  }
  const hex = (buffer) => [...new Uint8Array(buffer).slice(0, 8)].map((b) => b.toString(16).padStart(2, "0")).join("");
  // A file whose content is not the build's: the server holds another build now.
  const checkBuild = async (path, bytes) => {
    if (!crypto.subtle) return;  // an insecure page has no hashing (and no worker either)
    await listArrived;
    const f = byPath.get(path);
    if (f && hex(await crypto.subtle.digest("SHA-256", bytes)) !== f.hash)
      throw new Stop(words.newBuild, path + " is not the file of build " + build);
  };
  // Files still failing after a few tries, for the notice.
  const troubled = new Map();  // path -> words
  const trouble = (path, text) => {
    if (text) troubled.set(path, text);
    else troubled.delete(path);
    // What stops a file for good comes first, then a damaged copy, then the network.
    const texts = [...troubled.values()];
    const worst = texts.find((t) => t !== words.waiting && t !== words.openOnline) ||
      texts.find((t) => t === words.openOnline) || texts[0];
    say(worst || (firstFrame ? "" : words.loading));
  };
  // How many answers saying the file is not there before it counts as missing.
  const kMisses = 4;
  const backoff = (n) => Math.min(8000, 250 * 2 ** n) * (0.75 + Math.random() / 2);
  // Fetches a file of this build and reads it with read(response) (which
  // may stream it); bytes(result) gives the bytes to check, when read does
  // not. Retries until it comes; throws Stop when it cannot be had.
  async function getFile(path, read, { check = true, cache } = {}) {
    let tries = 0, misses = 0;
    for (;;) {
      const at = departures;
      let damaged = false, missed = false;
      try {
        const r = await fetch(path + "?v=" + build, cache ? { cache } : undefined);
        if (r.ok) {
          const [result, bytes] = await read(r);
          if (check && bytes) await checkBuild(path, bytes);
          trouble(path, null);
          return result;
        }
        const said = r.headers.get("X-Sweetlink");
        if (said === "other-build") throw new Stop(words.newBuild, path + ": the worker has no file of build " + build);
        damaged = said === "damaged";
        missed = !damaged;
        if (missed && ++misses >= kMisses) throw new Stop(words.missing(path), path + ": HTTP " + r.status);
      } catch (err) {
        if (err instanceof Stop || (typeof WebAssembly !== "undefined" && err instanceof WebAssembly.CompileError)) {
          trouble(path, null);
          throw err;
        }
      }
      if (leaving || departures !== at) {
        // Cut off by the page being left: fetched again when it is back.
        await back();
        continue;
      }
      // A damaged copy offline is said at once, the network away after two
      // tries (a file the server lacks is said once it counts as missing).
      ++tries;
      if (damaged) trouble(path, words.openOnline);
      else if (!missed && tries >= 2) trouble(path, words.waiting);
      await pause(backoff(tries));
    }
  }
  sl.getFile = getFile;

  // Reads a response whole, for the hash check.
  const whole = (kind) => async (r) => {
    const buffer = await r.arrayBuffer();
    return [kind === "blob" ? new Blob([buffer], { type: r.headers.get("Content-Type") || "" }) : buffer, buffer];
  };

  // Compiles the wasm as its bytes arrive, counting them for the bar, and
  // checks it against the list when they are all in.
  const compileCode = (onBytes) => getFile("app.wasm", async (r) => {
    let got = 0;
    const [forCode, forCheck] = r.body && typeof TransformStream !== "undefined" && WebAssembly.compileStreaming
      ? r.body.tee() : [null, null];
    if (!forCode) {
      const bytes = await r.arrayBuffer();
      onBytes(bytes.byteLength);
      return [await WebAssembly.compile(bytes), bytes];
    }
    const counted = new Response(forCode.pipeThrough(new TransformStream({
      transform(chunk, c) {
        got += chunk.length;
        onBytes(got);
        c.enqueue(chunk);
      },
    })), { headers: { "Content-Type": "application/wasm" } });
    const [module, bytes] = await Promise.all([WebAssembly.compileStreaming(counted), new Response(forCheck).arrayBuffer()]);
    return [module, bytes];
  });

  // app.js through a script element, fetched again while it fails to load.
  const loadScript = async (path) => {
    for (;;) {
      const at = departures;
      const loaded = await new Promise((res) => {
        const s = document.createElement("script");
        s.src = path + "?v=" + build;
        s.onload = () => res(true);
        s.onerror = () => (s.remove(), res(false));
        document.head.appendChild(s);
      });
      if (loaded) return;
      if (leaving || departures !== at) {
        await back();
        continue;
      }
      // Why it failed, as a fetch tells it: waits for the network, or throws.
      await getFile(path, async (r) => [null, await r.arrayBuffer()]);
    }
  };

  // WebGL 2 or 1 on the game's canvas, with the attributes the game asks for
  // (the game's own request then gets this context); null without.
  const webGL = () => {
    try {
      if (typeof WebGLRenderingContext === "undefined" && typeof WebGL2RenderingContext === "undefined") return null;
      const attrs = { alpha: false, depth: false, stencil: false, antialias: false, premultipliedAlpha: true,
        preserveDrawingBuffer: false };
      return canvas.getContext("webgl2", attrs) || canvas.getContext("webgl", attrs);
    } catch {
      return null;
    }
  };
  // A WebGL drawn by the CPU (SwiftShader, llvmpipe: a browser with no
  // usable GPU) fills every pixel in software, and a browser compositing in
  // software reads each frame back on the page's thread. There the game
  // draws at CSS pixels, as the desktop game picks its software renderer on
  // such a GL. ?ratio=device on the address keeps the device's ratio.
  const softwareGL = (gl) => {
    try {
      const info = gl.getExtension("WEBGL_debug_renderer_info");
      const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
      return /swiftshader|llvmpipe|softpipe|software/i.test(name);
    } catch {
      return false;
    }
  };

  // ---- the service worker and new builds -------------------------------------------------
  // Chromium runs a worker's update, install and activation at its lowest
  // task priority, which a page drawing every frame starves: while the
  // browser looks for a new build, and until a worker it found has taken
  // over (or given up), the game draws fewer frames. The page looks only
  // once the game has fetched what it wanted, and a new worker takes over
  // only when a page says so then: a worker that installs while the old one
  // serves a burst of requests may wait minutes to take over, and a
  // navigation meanwhile waits with it.
  const updates = { reg: null, last: 0, running: null };
  // Half the frame rate at first; a look still going after a few seconds
  // (a loaded machine) leaves out more, up to three frames of four.
  const kSlowAtMost = 120000, kSlowerEvery = 5000;
  let looking = 0, slowSince = 0;
  const slowness = () => {
    const web = sl.module && sl.module.web;
    if (web) web.slowFrames(looking ? Math.min(3, 1 + Math.floor((Date.now() - slowSince) / kSlowerEvery)) : 0);
  };
  setInterval(() => looking && slowness(), 1000);
  const whileLooking = (p) => {
    if (looking++ === 0) slowSince = Date.now();
    slowness();
    let ended = false;
    const end = () => {
      if (ended) return;
      ended = true;
      looking--;
      slowness();
    };
    p.then(end, end);
    setTimeout(end, kSlowAtMost);
    return p;
  };
  // Settles once no new worker is installing, waiting or taking over. A
  // worker installed and waiting is told to take over once this page has
  // fetched everything it wanted, when the old worker has nothing to serve.
  let everythingFetched = null;
  const allFetched = new Promise((res) => (everythingFetched = res));
  const workersSettled = (reg) => new Promise((res) => {
    const check = () => {
      if (reg.waiting) allFetched.then(() => reg.waiting && reg.waiting.postMessage("take-over"));
      const w = reg.installing || reg.waiting || (reg.active && reg.active.state === "activating" ? reg.active : null);
      if (!w) return res();
      w.addEventListener("statechange", check, { once: true });
    };
    check();
  });
  const lookForBuild = async (why) => {
    if (!updates.reg || updates.running || !navigator.onLine) return;
    const reg = updates.reg;
    updates.last = Date.now();
    updates.running = whileLooking(reg.update().catch(() => {}).then(() => workersSettled(reg)));
    await updates.running;
    updates.running = null;
    sl.lastLook = why;
  };
  const registerWorker = async (device) => {
    if (!("serviceWorker" in navigator)) return;
    try {
      await window.sweetlinkPictures.rememberDevice(device);  // the pictures it caches
      let reg = navigator.serviceWorker.controller ? await navigator.serviceWorker.getRegistration() : null;
      if (!reg) reg = await whileLooking(navigator.serviceWorker.register("sw.js"));
      updates.reg = reg;
      // A worker the browser found by itself (its own look after a visit) gets its turns too.
      reg.addEventListener("updatefound", () => whileLooking(workersSettled(reg)));
      if (reg.installing || reg.waiting) whileLooking(workersSettled(reg));
      sl.offlineReady = navigator.serviceWorker.ready.then(() => true);
    } catch (err) {
      console.warn("sweetlink: the service worker is not registered (" + err.message + ")");
    }
  };
  // Hidden, the game draws nothing: a good moment, unless the page is being
  // left (WebKit's updates all hang after one asked for by a page going
  // away), so a second later. Shown again after a while, or back from the
  // back-forward cache, too; and every half hour.
  const kLookEvery = 30 * 60 * 1000;
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") {
      if (!leaving) setTimeout(() => document.visibilityState === "hidden" && !leaving && lookForBuild("hidden"), 1000);
    } else if (Date.now() - updates.last > kLookEvery) lookForBuild("shown");
  });
  window.addEventListener("pageshow", (e) => e.persisted && lookForBuild("restored"));
  setInterval(() => document.visibilityState === "visible" && lookForBuild("interval"), kLookEvery);

  // ---- the start -----------------------------------------------------------------------
  const start = async () => {
    if (typeof WebAssembly !== "object") return stop(words.noCode);
    const pictures = window.sweetlinkPictures, webpAsked = pictures.webp();
    const gl = webGL();
    if (!gl) return stop(words.noWebGL);
    sl.softwareGL = softwareGL(gl);
    sl.ratioCap = sl.softwareGL && new URLSearchParams(location.search).get("ratio") !== "device" ? 1 : null;
    // The code is fetched and compiled at once, the list of files beside it.
    let codeGot = 0, jsGot = 0, firstGot = 0, total = 0;
    const progress = () => total && show(0.95 * Math.min(1, (codeGot + jsGot + firstGot) / total));
    const compiled = compileCode((n) => ((codeGot = n), progress()));
    compiled.catch(() => {});
    const script = loadScript("app.js");
    script.catch(() => {});
    try {
      list = await getFile("files.json", async (r) => [await r.json(), null], { cache: "no-cache", check: false });
    } catch (err) {
      return stop(err.text || words.cannotStart, err);
    }
    if (list.version !== build) {
      // The server changed builds between the page and its list: start again, once.
      if (!sessionStorage.getItem("sweetlink-restarted")) {
        sessionStorage.setItem("sweetlink-restarted", "1");
        location.reload();
        return;
      }
      return stop(words.updating);
    }
    sessionStorage.removeItem("sweetlink-restarted");
    sl.version = list.version;
    sl.files = list.files;
    byPath = new Map(list.files.map((f) => [f.path, f]));
    listed();
    const size = (p) => (byPath.get(p) || { bytes: 0 }).bytes;
    // The first scene's images, fetched while the code arrives and compiles:
    // at the density this screen draws them at (the drawing buffer's ratio,
    // capped on a software rasteriser), as WebP where the browser takes it.
    const [safeL, safeT, safeR, safeB] = pictures.safeArea(), box = canvas.getBoundingClientRect();
    const ratio = Math.min(window.devicePixelRatio || 1, sl.ratioCap || Infinity);
    const device = { density: pictures.pageDensity(box.width - safeL - safeR, box.height - safeT - safeB, ratio),
      webp: await webpAsked };
    sl.device = device;
    const paths = new Set(byPath.keys());
    const resolve = (p) => pictures.siteFile(paths, p, lang, device.density, device.webp);
    const firstPaths = (list.first || []).map(resolve).filter((p) => byPath.has(p));
    total = size("app.wasm") + size("app.js") + firstPaths.reduce((n, p) => n + size(p), 0);
    const early = new Map(firstPaths.map((p) => {
      const got = getFile(p, whole("blob"));
      got.then(() => ((firstGot += size(p)), progress()), () => {});
      return [p, got];
    }));
    sl.earlyFiles = [...early.keys()].map((p) => p.replace(/\.webp$/, ".png"));  // as the engine names them
    let module;
    try {
      await script;
      jsGot = size("app.js");
      progress();
      module = await compiled;
    } catch (err) {
      const broken = typeof WebAssembly !== "undefined" && err instanceof WebAssembly.CompileError;
      if (err.text === words.newBuild && !sessionStorage.getItem("sweetlink-restarted")) {
        sessionStorage.setItem("sweetlink-restarted", "1");
        location.reload();
        return;
      }
      return stop(broken ? words.noCode : err.text || words.cannotStart, err);
    }
    sl.timings.code = performance.now();

    let failed = null;
    const Module = {
      canvas,
      ratioCap: sl.ratioCap,
      gameVersion: list.version,
      gameFiles: list.files,
      early,
      getFile: (path, kind) => getFile(path, whole(kind)),
      // The engine names a picture's PNG at the density it draws; this browser may take its WebP.
      pictureFile: (url) => pictures.asWebp(paths, url, device.webp),
      // A file that cannot be had: before the first frame the start stops,
      // after it the game goes on and the notice says what is wrong.
      onFileLost: (path, err) => {
        const text = err && err.text || words.missing(path);
        if (!firstFrame) stop(text, err);
        else {
          console.error("sweetlink: " + path + ": " + (err && err.message || err));
          trouble(path, text);
        }
      },
      // The game could not start (WebGL refused after all, the application's own set-up).
      onStartFailed: (what) => {
        failed = what;
        stop(what === "webgl" ? words.noWebGL : words.cannotStart);
      },
      // Instantiated from the module compiled while it arrived.
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(module, imports).then((instance) => {
          sl.timings.instantiated = performance.now();
          done(instance, null);
        }, (err) => stop(words.cannotStart, err));
        return {};
      },
      // The game starts in a task of its own, after the one that made the
      // module (each is shorter than a long task, for a phone's slow CPU).
      noInitialRun: true,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      onAbort: (what) => stop(words.cannotStart, what),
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
      await new Promise((res) => setTimeout(res, 0));
      game.callMain([]);
      sl.timings.started = performance.now();
    } catch (err) {
      return stop(words.cannotStart, err);
    }
    if (failed || stopped) return;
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
        if (stopped) return;
        const s = web.stats();
        let asked = 0, here = 0;
        for (const [, e] of web.images) (asked++, e.state !== "loading" && here++);
        if (s.framesDrawn > 0 && s.imagesPending === 0 && asked > 0 && here === asked) res();
        else requestAnimationFrame(check);
      };
      check();
    });
    // One more frame, so the frame with every image is on the screen.
    await new Promise((res) => requestAnimationFrame(res));
    if (stopped) return;
    sl.firstFrameImages = [...web.images.keys()];
    show(1);
    firstFrame = true;
    loader.classList.add("done");
    say(troubled.size ? words.waiting : "");
    sl.timings.firstFrame = performance.now();
    performance.mark("sweetlink-first-frame");
    resolveReady();
    const registered = registerWorker(device);

    // Then the rest of the game's images (at this screen's density) and
    // sounds in this page's language (not the shared pictures it replaces),
    // a few at a time, so that later screens draw at once.
    const rest = pictures.filesFor(list, [lang], device.density, device.webp).filter((f) => f.path.startsWith("assets/"));
    let next = 0;
    const worker = async () => {
      while (next < rest.length) {
        const f = rest[next++];
        if (/\.(png|webp)$/.test(f.path) && !/^assets\/(?:[23]x\/)?icons\//.test(f.path))
          await web.loadImage(f.path.replace(/\.webp$/, ".png")).done;  // named as the engine names it
        else if (f.path.endsWith(".mp3")) await web.audio.preload(f.path);
      }
    };
    await Promise.all([worker(), worker(), worker()]);
    sl.timings.everything = performance.now();
    everythingFetched();
    // Everything is here: a good moment to look for a newer build.
    await registered;
    lookForBuild("loaded");
  };
  start().catch((err) => stop(words.cannotStart, err));
})();
