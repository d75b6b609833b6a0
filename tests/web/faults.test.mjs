// What goes wrong on the way to a player, in Chromium: the loading screen
// (its bar only moves forward, its words are the page's language), files
// the server does not have or the network drops, code this browser cannot
// run, a damaged copy in the worker's cache, two builds deployed while an
// old page stays open, and a script run at once that ends on a dialog.
// Each case has a site of its own (its own origin, storage and worker).
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { byClass, dump, gridMeans, launch, packNextBuild, phoneContext, phones, run, siteDir, testServer, until } from "./support.mjs";

let browser, work;
before(async () => {
  browser = await launch();
  work = mkdtempSync(join(tmpdir(), "sweetlink-faults-"));
});
after(async () => {
  await browser?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const notFound = (req, res) => {
  res.writeHead(404, { "Content-Type": "text/plain", "Cache-Control": "no-store" });
  res.end("not found\n");
  return true;
};
const loaderDone = (page) => page.waitForFunction(() => window.sweetlink && window.sweetlink.dump &&
  document.getElementById("loader").classList.contains("done"), null, { timeout: 60000 });
const stoppedWith = async (page) => {
  await page.waitForFunction(() => document.getElementById("loader").classList.contains("stopped"), null, { timeout: 60000 });
  return page.evaluate(() => document.getElementById("status").textContent);
};
const noticeSays = (page, re) => page.waitForFunction((re) => !document.getElementById("notice").hidden &&
  new RegExp(re).test(document.getElementById("notice").textContent), re.source, { timeout: 60000 });
// A case with a page of its own on a site of its own.
const withPage = (body, { init } = {}) => async () => {
  const site = await testServer();
  const context = await phoneContext(browser, phones.small);
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  try {
    await body(page, site, errors);
  } finally {
    await context.close();
    await site.close();
  }
};

// Everything the loading screen shows, from the page's first moment.
function watchLoader() {
  window.__loader = { widths: [], texts: [] };
  new MutationObserver(() => {
    const bar = document.getElementById("bar"), status = document.getElementById("status");
    if (!bar || !status) return;
    const w = bar.style.width, t = status.textContent;
    const seen = window.__loader;
    if (w && seen.widths[seen.widths.length - 1] !== w) seen.widths.push(w);
    if (seen.texts[seen.texts.length - 1] !== t) seen.texts.push(t);
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
}

describe("the loading screen", () => {
  test("the bar only moves forward, to the end, even when the list of files comes last", withPage(async (page, site) => {
    // The code comes slowly, and the list after its first bytes.
    site.rule(/^\/files\.json$/, async () => (await sleep(400), false));
    site.rule(/^\/app\.wasm$/, async (req, res) => {
      const code = readFileSync(join(siteDir(), "app.wasm"));
      res.writeHead(200, { "Content-Type": "application/wasm", "Content-Length": code.length, "Cache-Control": "no-cache" });
      for (let at = 0; at < code.length; at += 16 * 1024) {
        res.write(code.subarray(at, at + 16 * 1024));
        await sleep(25);
      }
      res.end();
      return true;
    });
    await page.goto(site.url("en"));
    await loaderDone(page);
    const { widths } = await page.evaluate(() => window.__loader);
    const pct = widths.map((w) => parseFloat(w));
    assert.ok(pct.length >= 2, "the bar never moved: " + widths.join(" "));
    for (let i = 1; i < pct.length; ++i) assert.ok(pct[i] >= pct[i - 1], "the bar went back: " + widths.join(" "));
    assert.equal(pct[pct.length - 1], 100);
  }, { init: watchLoader }));

  for (const [lang, loading, htmlLang] of [["zh", "正在载入…", "zh-CN"], ["en", "Loading…", "en"]]) {
    test("the loader speaks the page's language: " + lang, withPage(async (page, site) => {
      await page.goto(site.url(lang));
      await loaderDone(page);
      const { texts } = await page.evaluate(() => window.__loader);
      assert.deepEqual(texts.filter((t) => t), [loading]);
      assert.equal(await page.evaluate(() => document.documentElement.lang), htmlLang);
    }, { init: watchLoader }));
  }
});

describe("files that cannot be had", () => {
  test("a picture of the first screen missing on the server: the page names it", withPage(async (page, site, errors) => {
    site.rule(/insert\/main\.(png|webp)$/, notFound);
    await page.goto(site.url("en"));
    assert.match(await stoppedWith(page), /missing on the server \(assets\/images\/insert\/main\.(png|webp)\)/);
    assert.deepEqual(errors, []);
  }));

  test("a picture missing after the start: the game goes on and a notice names it", withPage(async (page, site, errors) => {
    site.rule(/images\/level\/bj\.(png|webp)$/, notFound);
    await page.goto(site.url("en"));
    await loaderDone(page);
    await noticeSays(page, /missing on the server \(assets\/(lang\/en\/)?images\/level\/bj\.(png|webp)\)/);
    assert.equal((await dump(page)).scene, "HelloWorld");
    assert.deepEqual(errors, []);
  }));

  test("code this browser cannot compile: the page says so", withPage(async (page, site, errors) => {
    site.rule(/^\/app\.wasm$/, (req, res) => {
      res.writeHead(200, { "Content-Type": "application/wasm" });
      res.end(Buffer.from("\0asm\x01\0\0\0this is no module"));
      return true;
    });
    await page.goto(site.url("en"));
    assert.match(await stoppedWith(page), /cannot run in this browser/);
    assert.deepEqual(errors, []);
  }));

  test("the network gone before the first frame: the loader waits for it, then the game starts", withPage(async (page, site, errors) => {
    // The code's fetches cut for two seconds from the first.
    let until = 0;
    site.rule(/^\/app\.wasm$/, (req) => {
      until = until || Date.now() + 2000;
      if (Date.now() > until) return false;
      req.socket.destroy();
      return true;
    });
    await page.goto(site.url("en"));
    await loaderDone(page);
    assert.ok((await page.evaluate(() => window.__loader.texts)).includes("Waiting for the network…"), "the loader did not say it waits");
    assert.equal((await dump(page)).scene, "HelloWorld");
    assert.deepEqual(errors, []);
  }, { init: watchLoader }));
});

// A file of the build as the worker keeps it, and its hash there.
const cachedHash = (page, path) => page.evaluate(async (path) => {
  const name = "sweetlink-" + window.sweetlink.version;
  const r = await (await caches.open(name)).match(new URL(path, location.href).href);
  if (!r) return null;
  const d = new Uint8Array(await crypto.subtle.digest("SHA-256", await r.arrayBuffer()));
  return [...d.slice(0, 8)].map((b) => b.toString(16).padStart(2, "0")).join("");
}, path);
const damage = (page, path) => page.evaluate(async (path) => {
  const name = "sweetlink-" + window.sweetlink.version;
  await (await caches.open(name)).put(new URL(path, location.href).href, new Response("damaged", { headers: { "Content-Type": "text/plain" } }));
}, path);

test("a damaged copy in the worker's cache is fetched again, or offline the page says to open the game online once", withPage(async (page, site, errors) => {
  await page.goto(site.url("en"));
  await loaderDone(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller && window.sweetlink.timings.everything, null, { timeout: 60000 });
  const list = await page.evaluate(() => window.sweetlink.files);
  const hashOf = (p) => list.find((f) => f.path === p).hash;
  // The code, the page and its script, the list, a picture of the first screen.
  // (The picture as this page fetches it: its density, maybe WebP.)
  const picture = await page.evaluate(() => window.sweetlinkPictures.siteFile(new Set(window.sweetlink.files.map((f) => f.path)),
    "images/insert/play.png", "en", window.sweetlink.device.density, window.sweetlink.device.webp));
  const files = ["app.wasm", "app.js", "boot.js", "files.json", "index.html", picture];
  for (const path of files) {
    await damage(page, path);
    await page.reload();
    await loaderDone(page);
    const want = path === "files.json"
      ? createHash("sha256").update(readFileSync(join(siteDir(), "files.json"))).digest("hex").slice(0, 16) : hashOf(path);
    assert.equal(await cachedHash(page, path), want, path + " was not repaired");
  }
  site.down();
  for (const path of files) {
    await damage(page, path);
    await page.reload().catch(() => {});
    // The worker's own page for a damaged index.html, the page's words for
    // the rest; the list may also be put right from the copy the worker
    // checked when it read it, and the game start.
    const outcome = await page.waitForFunction(() => /open the game once with a connection|connect to the network/i.test(document.body.textContent)
      ? "said" : window.sweetlink && window.sweetlink.timings.firstFrame ? "started" : null, null, { timeout: 30000 })
      .then((h) => h.jsonValue(), async (err) => {
        throw new Error(path + ", damaged, offline: " + (await page.evaluate(() => document.body.textContent)) + " (" + err.message + ")");
      });
    if (outcome === "started") {
      assert.equal(path, "files.json", path + ": the game started from a damaged copy");
      assert.equal(await cachedHash(page, path), createHash("sha256").update(readFileSync(join(siteDir(), path))).digest("hex").slice(0, 16));
    }
    site.up();
    await page.reload();
    await loaderDone(page);
    site.down();
  }
  site.up();
  assert.deepEqual(errors, []);
}));

test("two builds deployed while an old page stays open: it keeps getting its own build's files", withPage(async (page, site) => {
  const b = join(work, "b"), c = join(work, "c");
  const vb = packNextBuild(siteDir(), b, "build b"), vc = packNextBuild(siteDir(), c, "build c");
  await page.goto(site.url("en"));
  await loaderDone(page);
  const va = await page.evaluate(() => window.sweetlink.version);
  await page.waitForFunction(() => navigator.serviceWorker.controller && window.sweetlink.timings.everything, null, { timeout: 60000 });
  // Each deploy is found when the player looks away (the page hidden a moment).
  const lookAway = () => page.evaluate(async () => {
    const set = (v) => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => v });
      document.dispatchEvent(new Event("visibilitychange"));
    };
    set("hidden");
    await new Promise((r) => setTimeout(r, 1500));
    set("visible");
  });
  const active = () => page.evaluate(async () => (await (await fetch("files.json")).json()).version);
  for (const [dir, v] of [[b, vb], [c, vc]]) {
    site.deploy(dir);
    await lookAway();
    const end = Date.now() + 150000;
    while ((await active()) !== v) {
      assert.ok(Date.now() < end, "the worker did not take build " + v);
      await sleep(250);
    }
  }
  // The old page's files, as it asks for them, are its build's.
  const got = await page.evaluate(async (v) => {
    const list = await (await fetch("files.json?v=" + v)).json();
    const hex = (b) => [...new Uint8Array(b).slice(0, 8)].map((x) => x.toString(16).padStart(2, "0")).join("");
    const out = { version: list.version, wrong: [] };
    for (const f of list.files.filter((f) => !f.path.startsWith("assets/lang/zh/"))) {
      const r = await fetch(f.path + "?v=" + v);
      if (r.ok && hex(await crypto.subtle.digest("SHA-256", await r.arrayBuffer())) !== f.hash) out.wrong.push(f.path);
    }
    return out;
  }, va);
  assert.equal(got.version, va);
  assert.deepEqual(got.wrong, []);
}));

test("a script run at once that ends on a dialog shows the dialog, not the board under it", withPage(async (page, site) => {
  await page.goto(site.url("en"));
  await loaderDone(page);
  await run(page, "set-int DaoJuActivity 1\nset-int BigActivity 1\nplay-level 1\n");
  let d = await until(page, "the clock", (d) => d.board && d.board.started === 1);
  await sleep(500);
  const boardShot = await page.screenshot();
  await page.evaluate((s) => window.sweetlink.run("wait " + s, { instant: true }), d.board.ticksLeft * 0.05 + 1);
  d = await dump(page);
  assert.ok(byClass(d.tree, "TanKuang") && d.state.one !== 0, "no dialog in the dump");
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const dialogShot = await page.screenshot();
  const [a, b] = [await gridMeans(browser, boardShot, 8, 12), await gridMeans(browser, dialogShot, 8, 12)];
  const changed = a.cells.filter((c, i) => Math.max(...c.map((v, k) => Math.abs(v - b.cells[i][k]))) > 20).length;
  assert.ok(changed > a.cells.length / 3, "the screen still shows the board: " + changed + " of " + a.cells.length + " cells changed");
}));
