// Which picture files a screen needs, for the page (boot.js, the engine's
// platform.js) and the service worker alike. The game names each picture by
// one path ("images/t01.png"); the site holds it at three densities of art
// (1x in assets/, 2x and 3x under assets/2x/ and assets/3x/), in a language's
// own version where it has words (assets/lang/<code>/...), and as WebP
// beside the PNG where WebP is smaller (browsers without WebP take the PNGs).
// A screen draws each picture from the lowest density at or above the
// pixels one view point covers: the game's 480 x 800 view fitted by one
// factor into the page's safe area, times the device's pixel ratio; the
// engine picks by the same rule (engine/pictures.h), so a page fetches only
// the density and the language it draws with.
(function (scope) {
  "use strict";
  const densities = [1, 2, 3];
  const view = { width: 480, height: 800 };
  const P = {};

  // The lowest density at or above the pixels per point, else the highest.
  P.densityFor = (pixelsPerPoint) => {
    for (const d of densities) if (d >= pixelsPerPoint - 0.01) return d;
    return densities[densities.length - 1];
  };
  // The density a page of this size (CSS pixels, less its safe-area insets) draws at.
  P.pageDensity = (cssWidth, cssHeight, pixelRatio) =>
    P.densityFor(Math.min(cssWidth / view.width, cssHeight / view.height) * (pixelRatio || 1));

  // A picture's file at a density: "images/x.png" at 2 is "2x/images/x.png".
  P.densityPath = (path, density) => (density > 1 ? density + "x/" + path : path);

  // The site's file for a path the game names (images/..., musics/...), for
  // a language, a density and whether the browser takes WebP: among the
  // site's files (a Set of paths).
  P.siteFile = (paths, path, lang, density, webp) => {
    const file = path.startsWith("images/") ? P.densityPath(path, density) : path;
    const own = "assets/lang/" + lang + "/" + file;
    const chosen = paths.has(own) ? own : "assets/" + file;
    return P.asWebp(paths, chosen, webp);
  };
  // The WebP beside a PNG, where the site has one and the browser takes it.
  P.asWebp = (paths, file, webp) => {
    if (!webp || !file.endsWith(".png")) return file;
    const w = file.slice(0, -4) + ".webp";
    return paths.has(w) ? w : file;
  };

  // The application icon the page itself shows (index.html links it); the
  // manifest's other sizes are fetched by the browser when it wants one.
  P.pageIcon = "assets/icons/sweetlink-192.png";

  // The files a device in these languages needs of a build's list: the
  // pictures at its density in the chosen format and its languages, the
  // sounds, the page's icon and everything that is not art (the code, the page).
  P.filesFor = (list, langs, density, webp) => {
    const paths = new Set(list.files.map((f) => f.path));
    const wanted = new Set();
    for (const f of list.files) {
      // (The generator paints icons at every density too; the page links its one.)
      if (/^assets\/(?:[23]x\/)?icons\//.test(f.path)) {
        if (f.path === P.pageIcon) wanted.add(f.path);
        continue;
      }
      const m = /^assets\/(?:lang\/([^/]+)\/)?((?:[23]x\/)?)((?:images|musics)\/.*)$/.exec(f.path);
      if (!m) {
        wanted.add(f.path);
        continue;
      }
      const name = m[3].replace(/\.webp$/, ".png");
      for (const lang of langs) wanted.add(P.siteFile(paths, name, lang, density, webp));
    }
    return list.files.filter((f) => wanted.has(f.path));
  };

  // Whether this browser decodes WebP (a 1 x 1 lossless picture), once.
  let webpCheck = null;
  P.webp = () => {
    if (webpCheck) return webpCheck;
    const bytes = Uint8Array.from(atob("UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA=="), (c) => c.charCodeAt(0));
    webpCheck = typeof createImageBitmap === "function"
      ? createImageBitmap(new Blob([bytes], { type: "image/webp" })).then((b) => (b.close && b.close(), true), () => false)
      : Promise.resolve(false);
    return webpCheck;
  };

  // The page's safe area: the CSS pixels under a notch or a home bar on
  // each side (left, top, right, bottom), as CSS's env(safe-area-inset-*)
  // gives them to a probe's padding. Zero where there is none.
  let probe = null;
  P.safeArea = () => {
    if (typeof document === "undefined" || !document.body) return [0, 0, 0, 0];
    if (!probe) {
      probe = document.createElement("div");
      probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;" +
        "padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
      document.body.appendChild(probe);
    }
    const s = getComputedStyle(probe), px = (v) => parseFloat(v) || 0;
    return [px(s.paddingLeft), px(s.paddingTop), px(s.paddingRight), px(s.paddingBottom)];
  };
  // The density the page draws at now, its canvas (or the window) less the safe area.
  P.densityNow = (canvas) => {
    const r = canvas ? canvas.getBoundingClientRect() : { width: innerWidth, height: innerHeight };
    const [l, t, right, b] = P.safeArea();
    return P.pageDensity(r.width - l - right, r.height - t - b, self.devicePixelRatio || 1);
  };

  // What the page draws with, kept for the service worker (which sees no
  // screen): {density, webp}, in its cache of notes.
  const meta = "sweetlink-meta";
  P.rememberDevice = async (device) => {
    try {
      await (await caches.open(meta)).put("device", new Response(JSON.stringify(device)));
    } catch (err) { /* no cache storage: the worker takes every density */ }
  };
  P.rememberedDevice = async () => {
    try {
      const r = await (await caches.open(meta)).match("device");
      return r ? await r.json() : null;
    } catch (err) {
      return null;
    }
  };

  scope.sweetlinkPictures = P;
})(typeof self !== "undefined" ? self : this);
