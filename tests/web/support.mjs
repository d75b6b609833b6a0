// What the browser tests and the web benchmark share: the site served on
// 127.0.0.1, Debian's Chromium driven by Playwright in a phone-like context,
// real touches (taps through Playwright, drags through the DevTools
// protocol), and the game's state read from window.sweetlink.dump().
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
export const repo = join(here, "..", "..");
import { serve } from "../../web/serve.mjs";
export { serve };

// The site folder: SWEETLINK_SITE, else the web build's.
export const siteDir = () => process.env.SWEETLINK_SITE || join(repo, "build-web", "site");

// Chromium from SWEETLINK_CHROMIUM, else the one on PATH.
export function chromiumPath() {
  if (process.env.SWEETLINK_CHROMIUM) return process.env.SWEETLINK_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      const p = execFileSync("sh", ["-c", "command -v " + name], { encoding: "utf8" }).trim();
      if (p && existsSync(p)) return p;
    } catch { /* not this one */ }
  }
  throw new Error("no Chromium found on PATH (set SWEETLINK_CHROMIUM)");
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // No calls home: this machine's network is closed.
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
      "--disable-quic", "--disable-default-apps", "--mute-audio"],
  });
}

export const phones = {
  small: { width: 480, height: 800, dpr: 1 },
  tall: { width: 390, height: 844, dpr: 3 },
};

export async function phoneContext(browser, phone = phones.small, extra = {}) {
  return browser.newContext({
    viewport: { width: phone.width, height: phone.height },
    deviceScaleFactor: phone.dpr,
    hasTouch: true,
    isMobile: true,
    ...extra,
  });
}

// Opens the game and waits for its first drawn frame.
export async function openGame(page, url) {
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await page.goto(url);
  await page.waitForFunction(() => window.sweetlink && window.sweetlink.dump && document.getElementById("loader").classList.contains("done"), null, { timeout: 60000 });
  return errors;
}

export const dump = (page) => page.evaluate(() => window.sweetlink.dump());
export const run = (page, text) => page.evaluate((t) => window.sweetlink.run(t), text);

// Window points (the canvas's CSS pixels, origin lower left, as scripts and
// dumps say them) to page pixels; the game maps them into its view.
export async function toPage(page, x, y) {
  return page.evaluate(([x, y]) => {
    const c = document.getElementById("game").getBoundingClientRect();
    return [c.left + x, c.top + c.height - y];
  }, [x, y]);
}

// View points (the game's 480 x 800, origin lower left) as window points:
// the view is fitted to the canvas by one factor and centred.
export async function inWindow(page, points) {
  return page.evaluate((points) => {
    const view = window.sweetlink.stats().view;
    const c = document.getElementById("game").getBoundingClientRect();
    const s = Math.min(c.width / view.width, c.height / view.height);
    const left = (c.width - view.width * s) / 2, bottom = (c.height - view.height * s) / 2;
    return points.map(([x, y]) => [left + x * s, bottom + y * s]);
  }, points);
}

export async function tap(page, x, y) {
  const [px, py] = await toPage(page, x, y);
  await page.touchscreen.tap(px, py);
}

// A finger drag through points in window points, one move per display frame.
export async function drag(page, points, { steps = 6 } = {}) {
  const cdp = await page.context().newCDPSession(page);
  const at = [];
  for (const [x, y] of points) at.push(await toPage(page, x, y));
  const send = (type, p) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: p ? [{ x: p[0], y: p[1], id: 1, radiusX: 4, radiusY: 4, force: 1 }] : [],
  });
  const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  await send("touchStart", at[0]);
  await frame();
  for (let i = 1; i < at.length; ++i) {
    const [x0, y0] = at[i - 1], [x1, y1] = at[i];
    for (let s = 1; s <= steps; ++s) {
      await send("touchMove", [x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps]);
      await frame();
    }
  }
  await send("touchEnd", null);
  await frame();
  await cdp.detach();
}

// Finds the first node in the dump's tree that matches.
export function find(node, pred) {
  if (!node) return null;
  if (pred(node)) return node;
  for (const c of node.children || []) {
    const f = find(c, pred);
    if (f) return f;
  }
  return null;
}

export function centre(node) {
  const [x0, y0, x1, y1] = node.world;
  return [(x0 + x1) / 2, (y0 + y1) / 2];
}

// Mean colour of each cell of a cols x rows grid over a PNG, decoded by the
// browser itself (no decoder needed here).
export async function gridMeans(browser, png, cols, rows) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async ([b64, cols, rows]) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const out = [];
      for (let r = 0; r < rows; ++r)
        for (let q = 0; q < cols; ++q) {
          const x0 = Math.floor(q * c.width / cols), x1 = Math.floor((q + 1) * c.width / cols);
          const y0 = Math.floor(r * c.height / rows), y1 = Math.floor((r + 1) * c.height / rows);
          const sum = [0, 0, 0];
          for (let y = y0; y < y1; ++y)
            for (let x = x0; x < x1; ++x) {
              const i = (y * c.width + x) * 4;
              sum[0] += px[i], sum[1] += px[i + 1], sum[2] += px[i + 2];
            }
          const n = (x1 - x0) * (y1 - y0);
          out.push(sum.map((s) => s / n));
        }
      return { width: c.width, height: c.height, cells: out };
    }, [Buffer.from(png).toString("base64"), cols, rows]);
  } finally {
    await page.close();
  }
}

// Where test artifacts (shots) go: SWEETLINK_WEB_ARTIFACTS, else a folder
// in the web build.
export function artifactDir() {
  const d = process.env.SWEETLINK_WEB_ARTIFACTS || join(repo, "build-web", "artifacts");
  mkdirSync(d, { recursive: true });
  return d;
}

// Polls the dump until pred(dump) holds; fails with what it last saw. The
// bound is generous: a loaded two-core machine runs four browsers at once.
export async function until(page, what, pred, timeout = 60000) {
  const end = Date.now() + timeout;
  let d;
  for (;;) {
    d = await dump(page);
    if (pred(d)) return d;
    if (Date.now() > end)
      throw new Error("waited " + timeout + " ms for " + what + "; scene " + d.scene + ", time " + d.time.toFixed(2));
    await new Promise((r) => setTimeout(r, 100));
  }
}

export const byImage = (tree, image) => find(tree, (n) => n.image === image && n.visible !== false);
export const byClass = (tree, cls) => find(tree, (n) => n.class === cls);

// Three neighbouring cells of one kind on the board (cell tag = column + 7 row).
export function linkOfThree(board) {
  const near = (a, b) => a !== b && Math.abs((a % 7) - (b % 7)) <= 1 && Math.abs(Math.floor(a / 7) - Math.floor(b / 7)) <= 1;
  const k = board.kinds;
  for (let a = 0; a < 49; ++a)
    for (let b = 0; b < 49; ++b) {
      if (k[a] !== k[b] || !near(a, b) || k[a] < 0 || k[a] > 4) continue;
      for (let c = 0; c < 49; ++c)
        if (c !== a && k[c] === k[a] && near(b, c)) return [a, b, c];
    }
  return null;
}

// A cell's centre in view points (the board is laid out for 480 x 800).
export function cellPoint(tag, view) {
  const size = 480 / 7;
  const x = size / 2 + size * (tag % 7), y = 80 + size / 2 + size * (6 - Math.floor(tag / 7));
  return [x * view.width / 480, y * view.height / 800];
}

// The packed site served on a free port and one Chromium, shared by the
// tests of a file: call servedGame() at its top level; `browser` and `url`
// (an English page of the game) are set before its tests run.
export let browser, url;
export function servedGame() {
  let server;
  before(async () => {
    server = await serve(siteDir(), 0);
    // At the device's pixel ratio even on headless Chromium's software WebGL
    // (which else draws at CSS pixels; title.test.mjs checks both).
    url = "http://127.0.0.1:" + server.address().port + "/?lang=en&ratio=device";
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
}

// The site served for one case, on a port (an origin: storage and service
// worker) of its own, with the faults a network and a host have:
//   down() / up()      every request's connection is cut, as with no network;
//   drop(ms)           down for ms, then up again;
//   onBackground(fn)   fn runs once, at the first request for a picture or
//                      sound that the first scene does not draw (the page's
//                      background loading has begun);
//   hold() / release() such requests wait until released;
//   deploy(dir)        the host serves another build from now on;
//   rule(re, fn)       a request whose path matches goes to fn(req, res)
//                      first, which answers it itself when it returns true
//                      (or a promise of true): a missing file, a slow one.
// /elsewhere.html is a page of another kind on the same site, to leave to.
export async function testServer(dir = siteDir()) {
  let root = dir, down = false, holding = false, trigger = null;
  const held = [], rules = [];
  const firstOf = (d) => {
    const list = JSON.parse(readFileSync(join(d, "files.json"), "utf8"));
    // At every density, in each language, as PNG or WebP.
    return new Set(list.first.flatMap((p) => ["", "2x/", "3x/"].flatMap((d) => ["", "lang/en/", "lang/zh/"]
      .flatMap((l) => ["/assets/" + l + d + p, "/assets/" + l + d + p.replace(/\.png$/, ".webp")]))));
  };
  let first = firstOf(root);
  const background = (path) => path.startsWith("/assets/") && !path.startsWith("/assets/icons/") && !first.has(path);
  const server = await serve(() => root, 0, "127.0.0.1", {
    async before(req, res, url) {
      if (url.pathname === "/elsewhere.html") {
        res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-cache" });
        res.end("<!doctype html><meta charset=utf-8><link rel=icon href=\"data:,\"><title>Elsewhere</title><p>Another page.</p>");
        return true;
      }
      if (background(url.pathname) && trigger) {
        const t = trigger;
        trigger = null;
        t();
      }
      if (holding && background(url.pathname)) await new Promise((r) => held.push(r));
      if (down) {
        req.socket.destroy();
        return true;
      }
      for (const [re, fn] of rules) if (re.test(url.pathname) && (await fn(req, res, url))) return true;
      return false;
    },
  });
  const base = "http://127.0.0.1:" + server.address().port + "/";
  return {
    server,
    url: (lang = "en") => base + "?lang=" + lang,
    base,
    down() { down = true; },
    up() { down = false; },
    drop(ms) {
      down = true;
      setTimeout(() => (down = false), ms);
    },
    onBackground(fn) { trigger = fn; },
    hold() { holding = true; },
    release() {
      holding = false;
      held.splice(0).forEach((r) => r());
    },
    deploy(next) {
      root = next;
      first = firstOf(root);
    },
    rule(re, fn) { rules.push([re, fn]); },
    close: () => new Promise((r) => {
      holding = false;
      held.splice(0).forEach((f) => f());
      server.closeAllConnections();
      server.close(r);
    }),
  };
}

// A second build of the site (the same game, another version) in a
// temporary folder, as a host would get from the next release.
// The language rule the build made (SWEETLINK_LANGUAGES, else the web build's own).
export function languagesFile() {
  return process.env.SWEETLINK_LANGUAGES || join(repo, "build-web", "generated", "languages.js");
}

export function packNextBuild(site, out, note) {
  execFileSync(process.execPath, [join(repo, "web", "pack.mjs"), "--app", site, "--assets", join(site, "assets"),
    "--page", join(repo, "web", "page"), "--languages", languagesFile(), "--out", out, "--note", note], { stdio: "ignore" });
  return JSON.parse(readFileSync(join(out, "files.json"), "utf8")).version;
}
