// The page's half of the browser platform, prepended to app.js. The C++ half
// calls in through Module.web; the page hands in the canvas and the list of
// the game's files (Module.gameFiles) before the game starts.
Module.web = (function () {
  "use strict";
  const web = {};
  const canvas = () => Module.canvas;
  // Every file of the game comes through the page's getFile (retried until
  // it arrives, checked against the build), as a Blob or an ArrayBuffer; a
  // file the page began to fetch before the game started is taken from there.
  web.fetchBody = (url, kind) => {
    const early = Module.early && Module.early.get(url);
    if (early) {
      Module.early.delete(url);
      return early.then((b) => (kind === "blob" ? b : b.arrayBuffer()));
    }
    if (Module.getFile) return Module.getFile(url, kind);
    return fetch(url).then((r) => {
      if (!r.ok) throw new Error(url + ": HTTP " + r.status);
      return kind === "blob" ? r.blob() : r.arrayBuffer();
    });
  };
  // A file that cannot be had, for the page to say.
  const lost = (url, err) => {
    if (Module.onFileLost) Module.onFileLost(url, err);
    else console.error("sweetlink: cannot load " + url + ": " + (err && err.message));
  };

  // ---- the frame loop ----------------------------------------------------
  let raf = 0, timer = 0, running = false, slow = 0, skipped = 0;
  const tick = () => {
    raf = 0;
    // Slowed: `slow` display frames of every slow + 1 are left out.
    if (slow > 0 && skipped++ < slow) {
      raf = requestAnimationFrame(tick);
      return;
    }
    skipped = 0;
    if (timer) clearTimeout(timer), (timer = 0);
    const wait = Module._sl_frame(performance.now());
    if (wait === 0) web.requestFrame();
    else if (wait > 0) timer = setTimeout(() => { timer = 0; web.requestFrame(); }, wait);
  };
  web.requestFrame = () => {
    if (!raf) raf = requestAnimationFrame(tick);
  };
  web.setRunning = (on) => {
    running = on;
    if (on) web.audio.resume(); else web.audio.suspend();
  };
  web.isRunning = () => running;
  // Leaves out n display frames of every n + 1 (0: none), so that the
  // browser's own low-priority work gets its turn.
  web.slowFrames = (n) => {
    slow = Math.max(0, Math.min(8, n | 0));
  };
  // The game could not start: the page says why.
  web.startFailed = (what) => {
    if (Module.onStartFailed) Module.onStartFailed(what);
  };

  // ---- images --------------------------------------------------------------
  // url -> {state: "loading" | "ready" | "uploaded" | "failed", bitmap, done}
  // (done settles when the image is ready or cannot be had).
  const images = new Map();
  web.images = images;
  const arrived = () => {
    if (Module._sl_expose) Module._sl_expose(), web.requestFrame();
  };
  const loadImage = (url) => {
    let e = images.get(url);
    if (e) return e;
    e = { state: "loading", bitmap: null, done: null };
    images.set(url, e);
    // The engine names a picture's PNG at the density it draws; the page
    // may have a WebP of it for this browser (Module.pictureFile).
    const file = Module.pictureFile ? Module.pictureFile(url) : url;
    e.done = web.fetchBody(file, "blob")
      .then((b) => createImageBitmap(b, { premultiplyAlpha: "none", colorSpaceConversion: "none" }).catch((err) => {
        throw new Error("cannot decode the picture (" + (err && err.message) + ")");
      }))
      .then((bitmap) => {
        e.bitmap = bitmap;
        e.state = "ready";
        arrived();
      }, (err) => {
        e.state = "failed";
        lost(file, err);
        arrived();
      });
    return e;
  };
  web.loadImage = loadImage;
  // 1 uploaded into the texture, 0 not here yet, -1 cannot be had.
  web.uploadImage = (texture, url) => {
    const e = loadImage(url);
    if (e.state === "loading") return 0;
    if (e.state === "failed") return -1;
    if (e.state === "uploaded") return -1;  // uploaded once; a second texture is a fault
    const gl = GLctx;
    gl.bindTexture(gl.TEXTURE_2D, GL.textures[texture]);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, e.bitmap);
    if (e.bitmap.close) e.bitmap.close();
    e.bitmap = null;
    e.state = "uploaded";
    return 1;
  };

  // ---- text ----------------------------------------------------------------
  // A Latin face first, then faces that have the Chinese characters.
  const fallback = '"Liberation Sans", Arial, Helvetica, "WenQuanYi Micro Hei", "Noto Sans CJK SC", ' +
    '"Source Han Sans SC", "PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", sans-serif';
  const fontCss = (font, px) => px + "px " + (font ? '"' + font.replace(/"/g, "") + '", ' : "") + fallback;
  const textCanvas = document.createElement("canvas");
  const tc = textCanvas.getContext("2d", { willReadFrequently: false });
  const layout = (text, font, px) => {
    tc.font = fontCss(font, px);
    const lines = text.split("\n");
    const m = tc.measureText("Mg\u4e2d");
    const ascent = Math.ceil(m.fontBoundingBoxAscent || px * 0.9);
    const lineHeight = ascent + Math.ceil(m.fontBoundingBoxDescent || px * 0.25);
    let width = 0;
    for (const l of lines) width = Math.max(width, tc.measureText(l).width);
    return { lines, ascent, lineHeight, width: Math.ceil(width), height: lineHeight * lines.length };
  };
  web.measureText = (text, font, size) => {
    const l = layout(text, font, size);
    return [l.width, l.height];
  };
  // Draws the text in white (the tint colours it) into the texture; with a
  // `ring`, stroked that many pixels out from every glyph on a canvas `ring`
  // larger on each side. Returns the canvas size.
  const raster = (texture, text, font, px, align, ring) => {
    const l = layout(text, font, px);
    const inner = Math.max(1, l.width);
    const w = inner + 2 * ring, h = Math.max(1, l.height) + 2 * ring;
    textCanvas.width = w;
    textCanvas.height = h;
    tc.clearRect(0, 0, w, h);
    tc.font = fontCss(font, px);
    tc.fillStyle = "#fff";
    tc.strokeStyle = "#fff";
    tc.lineWidth = 2 * ring;
    tc.lineJoin = "round";
    tc.textBaseline = "alphabetic";
    tc.textAlign = align === 0 ? "left" : align === 2 ? "right" : "center";
    const x = ring + (align === 0 ? 0 : align === 2 ? inner : inner / 2);
    l.lines.forEach((line, i) => {
      const y = ring + l.ascent + i * l.lineHeight;
      if (ring > 0) tc.strokeText(line, x, y);
      tc.fillText(line, x, y);
    });
    const gl = GLctx;
    gl.bindTexture(gl.TEXTURE_2D, GL.textures[texture]);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, textCanvas);
    return [w, h];
  };
  web.rasterText = (texture, text, font, px, align) => raster(texture, text, font, px, align, 0);
  web.rasterOutline = (texture, text, font, px, align, ring) => {
    raster(texture, text, font, px, align, ring);
  };

  // ---- stored settings -------------------------------------------------------
  // localStorage under "sweetlink:KEY" as "bool:true" or "int:42". One player
  // action (a pack with its flag, a level's end) is stored whole or not at
  // all: its values go first, in one setItem, into a journal
  // ("sweetlink:~journal"), then into their keys, and the journal is removed;
  // a journal found at the start (the page closed in between) is finished
  // then. A store that is refused or full keeps what it could not store in
  // memory for this visit, says so once, and stores all of it with the next
  // change or flush that fits; what it already holds is never removed.
  web.settings = (function () {
    const prefix = "sweetlink:";
    const journalKey = prefix + "~journal";
    const unsaved = new Map();  // key -> {type, value}, in the order changed
    let warned = false;
    const warn = (what, err) => {
      if (warned) return;
      warned = true;
      console.warn("sweetlink: settings are kept for this visit only (" + what + ": " + (err && err.message) + ")");
    };
    const store = () => {
      try {
        return window.localStorage;
      } catch (err) {
        warn("storage refused", err);
        return null;
      }
    };
    const parse = (text) => {
      const m = /^(bool|int):(.*)$/.exec(text || "");
      if (!m) return null;
      if (m[1] === "bool") return m[2] === "true" || m[2] === "false" ? { type: "bool", value: m[2] === "true" ? 1 : 0 } : null;
      const n = Number(m[2]);
      return Number.isInteger(n) && n >= -2147483648 && n <= 2147483647 ? { type: "int", value: n } : null;
    };
    const format = (type, value) => (type === "bool" ? "bool:" + (value ? "true" : "false") : "int:" + value);
    // Copies a journal's values into their keys, then drops it. Throws when the store refuses.
    const finishJournal = (s, entries) => {
      for (const e of entries) s.setItem(prefix + e.key, format(e.type, e.value));
      s.removeItem(journalKey);
    };
    // Stores every unsaved value as one change; false when the store refused.
    const storeUnsaved = () => {
      if (unsaved.size === 0) return true;
      const s = store();
      const entries = [...unsaved].map(([key, v]) => ({ key, type: v.type, value: v.value }));
      try {
        if (!s) throw new Error("no localStorage");
        // A journal still unfinished (its keys did not fit) stays part of the new one.
        const left = readJournal(s).filter((e) => !unsaved.has(e.key));
        s.setItem(journalKey, JSON.stringify(left.concat(entries)));
        entries.unshift(...left);
      } catch (err) {
        warn("cannot write", err);
        return false;
      }
      // From here the change is stored: the journal finishes it, now or at the next start.
      unsaved.clear();
      try {
        finishJournal(s, entries);
      } catch (err) {
        warn("cannot write", err);
      }
      return true;
    };
    // The journal's good entries; [] when there is none.
    const readJournal = (s) => {
      const text = s.getItem(journalKey);
      if (text === null) return [];
      let entries = null;
      try {
        entries = JSON.parse(text);
      } catch (err) { /* not ours */ }
      if (!Array.isArray(entries)) return [];
      return entries.filter((e) => e && typeof e.key === "string" && parse(format(e.type, e.value)));
    };
    // A journal left by a visit that ended in the middle of a change.
    const recover = () => {
      const s = store();
      if (!s) return;
      try {
        if (s.getItem(journalKey) !== null) finishJournal(s, readJournal(s));
      } catch (err) {
        warn("cannot finish the last change", err);
      }
    };
    // The value a journal not yet finished gives a key, or undefined.
    const journalValue = (s, key) => {
      const e = readJournal(s).filter((e) => e.key === key).pop();
      return e ? parse(format(e.type, e.value)) : undefined;
    };
    recover();
    return {
      read(key) {
        if (unsaved.has(key)) return unsaved.get(key);
        const s = store();
        if (!s) return null;
        try {
          const j = journalValue(s, key);
          return j !== undefined ? j : parse(s.getItem(prefix + key));
        } catch (err) {
          warn("cannot read", err);
          return null;
        }
      },
      // One change: [{key, type, value}, ...] stored together.
      writeAll(entries) {
        for (const e of entries) {
          unsaved.delete(e.key);  // keeps the order of the last change
          unsaved.set(e.key, { type: e.type, value: e.type === "bool" ? (e.value ? 1 : 0) : e.value | 0 });
        }
        return storeUnsaved();
      },
      write(key, type, value) {
        return this.writeAll([{ key, type, value }]);
      },
      flush() {
        return storeUnsaved();
      },
      all() {
        const out = new Map();
        const s = store();
        if (s) {
          try {
            for (let i = 0; i < s.length; ++i) {
              const k = s.key(i);
              if (!k || !k.startsWith(prefix) || k === journalKey) continue;
              const v = parse(s.getItem(k));
              if (v) out.set(k.slice(prefix.length), v);
            }
            readJournal(s).forEach((e) => out.set(e.key, parse(format(e.type, e.value))));
          } catch (err) {
            warn("cannot read", err);
          }
        }
        unsaved.forEach((v, k) => out.set(k, v));  // (no destructuring in for-of: the minifier breaks it)
        return [...out].map(([key, v]) => ({ key, type: v.type, value: v.value }));
      },
    };
  })();

  // ---- sound -----------------------------------------------------------------
  // WebAudio. Browsers start an audio context only after a touch: the first
  // touch resumes it (making no sound of its own); effects asked for before
  // then are dropped, music asked for starts from its beginning then.
  web.audio = (function () {
    let ctx = null, music = null, wanted = null;
    const buffers = new Map();  // url -> Promise<AudioBuffer>
    const stats = { effects: 0, lastEffect: null, music: null };
    const context = () => {
      if (ctx) return ctx;
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return null;
      ctx = new AC();
      ctx.onstatechange = () => { if (ctx.state === "running") startWanted(); };
      return ctx;
    };
    const buffer = (url) => {
      let b = buffers.get(url);
      if (!b) {
        const c = context();
        b = web.fetchBody(url, "arrayBuffer").then((data) => c.decodeAudioData(data));
        b.catch((err) => lost(url, err));
        buffers.set(url, b);
      }
      return b;
    };
    const startWanted = () => {
      if (!wanted || music || !ctx || ctx.state !== "running") return;
      const w = wanted;
      buffer(w.url).then((b) => {
        if (wanted !== w || music || ctx.state !== "running") return;
        const src = ctx.createBufferSource();
        src.buffer = b;
        src.loop = w.loop;
        src.connect(ctx.destination);
        src.onended = () => { if (music === src) music = null, (wanted = null), (stats.music = null); };
        src.start();
        music = src;
        stats.music = w.url;
      }, () => {});
    };
    const unlock = () => {
      const c = context();
      if (c && c.state === "suspended" && running) c.resume().catch(() => {});
    };
    // Touches that browsers count as the user's go-ahead; listened to on the
    // window without taking them from the game.
    for (const type of ["pointerdown", "pointerup", "touchend", "keydown"])
      window.addEventListener(type, unlock, { capture: true, passive: true });
    return {
      stats,
      state: () => (ctx ? ctx.state : "none"),
      effect(url) {
        const c = context();
        if (!c) return;
        const b = buffer(url);
        if (c.state !== "running") return;
        const asked = c.currentTime;
        b.then((buf) => {
          // A sound that arrives late is left out rather than played out of time.
          if (c.state !== "running" || c.currentTime - asked > 0.25) return;
          const src = c.createBufferSource();
          src.buffer = buf;
          src.connect(c.destination);
          src.start();
          stats.effects++;
          stats.lastEffect = url;
        }, () => {});
      },
      music(url, loop) {
        this.stopMusic();
        wanted = { url, loop };
        if (context()) startWanted();
      },
      stopMusic() {
        wanted = null;
        stats.music = null;
        if (music) {
          const m = music;
          music = null;
          try { m.stop(); } catch (err) { /* already ended */ }
        }
      },
      preload(url) { return context() ? buffer(url).catch(() => {}) : Promise.resolve(); },
      suspend() { if (ctx && ctx.state === "running") ctx.suspend().catch(() => {}); },
      resume() { if (ctx && ctx.state === "suspended" && navigator.userActivation && navigator.userActivation.hasBeenActive) ctx.resume().catch(() => {}); },
    };
  })();

  // ---- the canvas: size, touches, the page hidden ------------------------------
  // The canvas covers the whole page (under a phone's notch and home bar
  // too); the view fits inside the safe area (the page's pictures.js reads
  // CSS's env(safe-area-inset-*)).
  web.safeArea = () => (window.sweetlinkPictures ? window.sweetlinkPictures.safeArea() : [0, 0, 0, 0]);
  web.fit = () => {
    const c = canvas();
    const r = c.getBoundingClientRect();
    // The page may cap the drawing buffer's pixels per CSS pixel (a
    // software rasteriser draws at CSS pixels: a third of the work at 1.75).
    const dpr = Math.min(window.devicePixelRatio || 1, Module.ratioCap || Infinity);
    const w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
    if (c.width !== w) c.width = w;
    if (c.height !== h) c.height = h;
    const [left, top, right, bottom] = web.safeArea();
    if (Module._sl_resize) Module._sl_resize(r.width, r.height, w, h, left, top, right, bottom);
  };
  web.attach = () => {
    const c = canvas();
    let pointer = null;
    const at = (e) => {
      const r = c.getBoundingClientRect();
      return [e.clientX - r.left, e.clientY - r.top];
    };
    // One touch: the first pointer down owns it until it lifts (touch, pen
    // and mouse alike); only the main mouse button counts.
    c.addEventListener("pointerdown", (e) => {
      e.preventDefault();  // no compatibility mouse events, no selection
      if (pointer !== null || (e.pointerType === "mouse" && e.button !== 0)) return;
      pointer = e.pointerId;
      try { c.setPointerCapture(e.pointerId); } catch (err) { /* a synthetic pointer */ }
      const [x, y] = at(e);
      Module._sl_touch(0, x, y, performance.now());
    });
    c.addEventListener("pointermove", (e) => {
      if (e.pointerId !== pointer) return;
      e.preventDefault();
      const events = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
      const last = events.length ? events[events.length - 1] : e;
      const [x, y] = at(last);
      Module._sl_touch(1, x, y, performance.now());
    });
    const end = (e) => {
      if (e.pointerId !== pointer) return;
      e.preventDefault();
      pointer = null;
      const [x, y] = at(e);
      Module._sl_touch(e.type === "pointercancel" ? 3 : 2, x, y, performance.now());
    };
    c.addEventListener("pointerup", end);
    c.addEventListener("pointercancel", end);
    for (const type of ["touchstart", "touchmove", "touchend"])
      c.addEventListener(type, (e) => e.preventDefault(), { passive: false });
    c.addEventListener("contextmenu", (e) => e.preventDefault());
    c.addEventListener("dblclick", (e) => e.preventDefault());

    const visible = () => Module._sl_visible(document.visibilityState === "visible" ? 1 : 0, performance.now());
    document.addEventListener("visibilitychange", visible);
    window.addEventListener("pagehide", () => Module._sl_visible(0, performance.now()));
    window.addEventListener("pageshow", visible);
    window.addEventListener("resize", web.fit);
    window.addEventListener("orientationchange", web.fit);
    if (window.visualViewport) window.visualViewport.addEventListener("resize", web.fit);
    if (typeof ResizeObserver !== "undefined") new ResizeObserver(web.fit).observe(c);
    web.fit();
    if (document.visibilityState !== "visible") visible();
  };

  // ---- scripts from the page ------------------------------------------------------
  let settled = [];
  web.scriptSettled = (error) => {
    const waiting = settled;
    settled = [];
    for (const p of waiting) error ? p.reject(new Error(error)) : p.resolve();
  };
  // At once in virtual time (waits step their frames without waiting).
  web.runNow = (text) => {
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    const err = Module._sl_run_now(p);
    _free(p);
    if (!err) return Promise.resolve();
    const message = UTF8ToString(err);
    _free(err);
    return Promise.reject(new Error(message));
  };
  web.run = (text) => new Promise((resolve, reject) => {
    settled.push({ resolve, reject });
    const n = lengthBytesUTF8(text) + 1;
    const p = _malloc(n);
    stringToUTF8(text, p, n);
    const err = Module._sl_run(p);
    _free(p);
    if (err) {
      const message = UTF8ToString(err);
      _free(err);
      settled = settled.filter((s) => s.resolve !== resolve);
      reject(new Error(message));
    }
  });
  web.dump = () => {
    const p = Module._sl_dump();
    const text = UTF8ToString(p);
    _free(p);
    return JSON.parse(text);
  };
  web.resetStats = () => Module._sl_stat_reset();
  web.stats = () => ({
    framesDrawn: Module._sl_stat(0),
    lastDrawMs: Module._sl_stat(1),
    quads: Module._sl_stat(2),
    drawCalls: Module._sl_stat(3),
    imagesPending: Module._sl_stat(4),
    textRasters: Module._sl_stat(5),
    view: { width: Module._sl_stat(6), height: Module._sl_stat(7) },
    busiestDrawMs: Module._sl_stat(8),
    busiestQuads: Module._sl_stat(9),
  });
  return web;
})();
