// The three browser engines phones use, behind one small face, so that the
// same player's path runs in each:
//   - Chromium (Debian's chromium) through Playwright;
//   - Firefox (Debian's firefox-esr) through Puppeteer over WebDriver BiDi;
//   - WebKit (Debian's WebKitGTK MiniBrowser) through WebKitWebDriver, over
//     plain W3C WebDriver (a few HTTP calls, written out below).
// Firefox and WebKit draw WebGL only on an X display: their tests run under
// tests/support/with-xvfb. Each engine starts once per test file; open()
// gives a page of its own (a new context, or a new WebKit session).
//
// A page: goto(url), reload(), back(), evaluate(fn, arg), waitFor(fn, arg,
// timeout), tapAt(x, y) and dragThrough([[x, y], ...]) in CSS pixels of the
// page, screenshot() (PNG bytes), errors (what the engine lets us hear of
// the page's console errors and uncaught exceptions), close().
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { createServer } from "node:net";
import { chromium } from "playwright-core";
import puppeteer from "puppeteer-core";
import { chromiumPath, phones } from "./support.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls fn(arg) in the page until it is truthy; fails with what it is waiting for.
async function poll(evaluate, fn, arg, timeout, what) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await evaluate(fn, arg).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error("waited " + timeout + " ms for " + (what || String(fn).slice(0, 120)));
    await sleep(100);
  }
}

// ---- Chromium ------------------------------------------------------------------------
async function chromiumEngine({ webgl }) {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
      "--disable-quic", "--disable-default-apps", "--mute-audio", ...(webgl ? [] : ["--disable-webgl", "--disable-webgl2"])],
  });
  return {
    name: "chromium",
    touch: "touch",
    async open({ phone = phones.small } = {}) {
      const context = await browser.newContext({ viewport: { width: phone.width, height: phone.height },
        deviceScaleFactor: phone.dpr, hasTouch: true, isMobile: true });
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
      const evaluate = (fn, arg) => page.evaluate(fn, arg);
      return {
        errors,
        goto: (url) => page.goto(url),
        reload: () => page.reload(),
        back: () => page.goBack(),
        evaluate,
        waitFor: (fn, arg, timeout = 60000, what) => poll(evaluate, fn, arg, timeout, what),
        tapAt: (x, y) => page.touchscreen.tap(x, y),
        // Playwright has no touch move: the DevTools protocol's touch events.
        async dragThrough(points, steps = 4) {
          const cdp = await context.newCDPSession(page);
          const send = (type, p) => cdp.send("Input.dispatchTouchEvent", {
            type, touchPoints: p ? [{ x: p[0], y: p[1], id: 1, radiusX: 4, radiusY: 4, force: 1 }] : [],
          });
          const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
          await send("touchStart", points[0]);
          await frame();
          for (let i = 1; i < points.length; ++i)
            for (let s = 1; s <= steps; ++s) {
              const [x0, y0] = points[i - 1], [x1, y1] = points[i];
              await send("touchMove", [x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps]);
              await frame();
            }
          await send("touchEnd", null);
          await frame();
          await cdp.detach();
        },
        screenshot: () => page.screenshot(),
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

// ---- Firefox -------------------------------------------------------------------------
async function firefoxEngine({ webgl }) {
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: process.env.SWEETLINK_FIREFOX || "/usr/bin/firefox-esr",
    headless: true,
    extraPrefsFirefox: {
      "media.autoplay.default": 0,
      "browser.sessionstore.resume_from_crash": false,
      ...(webgl ? {} : { "webgl.disabled": true }),
    },
  });
  return {
    name: "firefox",
    touch: "touch",
    async open({ phone = phones.small } = {}) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: phone.width, height: phone.height, deviceScaleFactor: phone.dpr, hasTouch: true });
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e.message || e)));
      page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
      const evaluate = (fn, arg) => page.evaluate(fn, arg);
      return {
        errors,
        goto: (url) => page.goto(url),
        reload: () => page.reload(),
        back: () => page.goBack(),
        evaluate,
        waitFor: (fn, arg, timeout = 60000, what) => poll(evaluate, fn, arg, timeout, what),
        tapAt: (x, y) => page.touchscreen.tap(x, y),
        async dragThrough(points, steps = 4) {
          const frame = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
          const touch = await page.touchscreen.touchStart(points[0][0], points[0][1]);
          await frame();
          for (let i = 1; i < points.length; ++i)
            for (let s = 1; s <= steps; ++s) {
              const [x0, y0] = points[i - 1], [x1, y1] = points[i];
              await touch.move(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps);
              await frame();
            }
          await touch.end();
          await frame();
        },
        screenshot: () => page.screenshot(),
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

// ---- WebKit --------------------------------------------------------------------------
const freePort = () => new Promise((res, rej) => {
  const s = createServer();
  s.once("error", rej);
  s.listen(0, "127.0.0.1", () => {
    const { port } = s.address();
    s.close(() => res(port));
  });
});
export function miniBrowserPath() {
  if (process.env.SWEETLINK_MINIBROWSER) return process.env.SWEETLINK_MINIBROWSER;
  for (const p of ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser", "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
    "/usr/libexec/webkit2gtk-4.1/MiniBrowser"])
    if (existsSync(p)) return p;
  throw new Error("no MiniBrowser found (Debian's webkit2gtk-driver brings it; or set SWEETLINK_MINIBROWSER)");
}

async function webkitEngine({ webgl }) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", ["--port=" + port], { stdio: ["ignore", "ignore", "inherit"] });
  const base = "http://127.0.0.1:" + port;
  const call = async (method, path, body) => {
    const r = await fetch(base + path, { method, headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body) });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error("WebDriver " + path + ": " + j.value.error + ": " + j.value.message);
    return j.value;
  };
  for (let i = 0; ; ++i) {
    try {
      await call("GET", "/status");
      break;
    } catch (err) {
      if (i > 200) throw new Error("WebKitWebDriver did not start: " + err.message);
      await sleep(50);
    }
  }
  const sessions = new Set();
  return {
    name: "webkit",
    // WebKitGTK's driver turns touch actions into mouse pointer events
    // (its pages see maxTouchPoints 0): the game takes them as its one touch.
    touch: "mouse",
    async open({ phone = phones.small } = {}) {
      const session = await call("POST", "/session", { capabilities: { alwaysMatch: {
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: miniBrowserPath(),
          args: ["--automation", ...(webgl ? [] : ["--enable-webgl=false"])] },
      } } });
      const S = (p) => "/session/" + session.sessionId + p;
      sessions.add(S(""));
      // The window is at least 447 CSS pixels wide; its content is what the game gets.
      await call("POST", S("/window/rect"), { width: phone.width, height: phone.height });
      const evaluate = async (fn, arg) => {
        const script = "const done = arguments[arguments.length - 1];" +
          "Promise.resolve().then(() => (" + String(fn) + ")(arguments[0]))" +
          ".then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String(e && e.stack || e) }));";
        const out = await call("POST", S("/execute/async"), { script, args: [arg === undefined ? null : arg] });
        if (out && out.err) throw new Error(out.err);
        return out ? out.ok : out;
      };
      const act = (actions) => call("POST", S("/actions"), { actions: [{ type: "pointer", id: "finger",
        parameters: { pointerType: "touch" }, actions }] });
      const at = (x, y) => ({ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport", duration: 0 });
      const errors = [];
      return {
        errors,
        goto: (url) => call("POST", S("/url"), { url }),
        reload: () => call("POST", S("/refresh"), {}),
        back: () => call("POST", S("/back"), {}),
        evaluate,
        waitFor: (fn, arg, timeout = 60000, what) => poll(evaluate, fn, arg, timeout, what),
        tapAt: (x, y) => act([at(x, y), { type: "pointerDown", button: 0 }, { type: "pause", duration: 30 },
          { type: "pointerUp", button: 0 }]),
        async dragThrough(points, steps = 4) {
          const moves = [at(...points[0]), { type: "pointerDown", button: 0 }, { type: "pause", duration: 20 }];
          for (let i = 1; i < points.length; ++i)
            for (let s = 1; s <= steps; ++s) {
              const [x0, y0] = points[i - 1], [x1, y1] = points[i];
              moves.push({ ...at(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps), duration: 20 });
            }
          moves.push({ type: "pause", duration: 20 }, { type: "pointerUp", button: 0 });
          await act(moves);
        },
        screenshot: async () => Buffer.from(await call("GET", S("/screenshot")), "base64"),
        async close() {
          sessions.delete(S(""));
          await call("DELETE", S("")).catch(() => {});
        },
      };
    },
    async close() {
      for (const s of sessions) await call("DELETE", s).catch(() => {});
      driver.kill();
    },
  };
}

const engines = { chromium: chromiumEngine, firefox: firefoxEngine, webkit: webkitEngine };
export const engineNames = Object.keys(engines);

// Starts an engine by name; webgl: false starts it with WebGL turned off,
// as a player's settings can.
export function startEngine(name, { webgl = true } = {}) {
  if (!engines[name]) throw new Error("no engine " + name);
  return engines[name]({ webgl });
}
