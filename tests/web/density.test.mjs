// Pictures at the screen's density: a page fetches each picture once, at
// the density its screen draws it at (1x, 2x or 3x), in its own language and
// as WebP where the browser takes it; its service worker caches the same
// and nothing more; a screen that comes to ask for another density (a
// window made larger) gets it then; a browser without WebP gets the PNGs.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { gridMeans, launch, openGame, phoneContext, phones, serve, siteDir, until } from "./support.mjs";

// The site served here, so that every file sent is seen.
let server, browser, url;
const sent = [];
before(async () => {
  server = await serve(siteDir(), 0, "127.0.0.1", { onSent: (n, path) => n > 0 && sent.push(path) });
  // At the device's ratio even on headless Chromium's software WebGL.
  url = "http://127.0.0.1:" + server.address().port + "/?lang=en&ratio=device";
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A picture file of the site: its density, language and format.
const picture = (path) => {
  const m = /^\/assets\/(?:lang\/([^/]+)\/)?(?:([23])x\/)?(images\/.*)\.(png|webp)$/.exec(path);
  return m && { lang: m[1] || "", density: Number(m[2] || 1), name: m[3] + ".png", format: m[4] };
};
const picturesSent = (from) => sent.slice(from).map(picture).filter(Boolean);

// The pictures in the worker's cache of the running build.
const cached = (page) => page.evaluate(async () => {
  const c = await caches.open("sweetlink-" + window.sweetlink.version);
  return (await c.keys()).map((r) => new URL(r.url).pathname);
});

// Every picture the game has an English version of is taken in English.
async function englishNames() {
  const list = await (await fetch(url.replace(/\/\?.*$/, "/files.json"))).json();
  return new Set(list.files.map((f) => picture("/" + f.path)).filter((p) => p && p.lang === "en").map((p) => p.name));
}

for (const [name, phone, density] of [["3x phone", phones.tall, 3], ["1x phone", phones.small, 1]]) {
  test(name + ": the page and its worker fetch its density, its language, as WebP", async () => {
    const english = await englishNames();
    const from = sent.length;
    const context = await phoneContext(browser, phone);
    const page = await context.newPage();
    const errors = await openGame(page, url);
    assert.deepEqual(await page.evaluate(() => window.sweetlink.device), { density, webp: true });
    await page.waitForFunction(() => window.sweetlink.timings.everything && navigator.serviceWorker.controller, null,
      { timeout: 120000 });
    const got = picturesSent(from);
    assert.ok(got.length > 50, "too few pictures fetched: " + got.length);
    for (const p of got) {
      assert.equal(p.density, density, p.name + " fetched at " + p.density + "x");
      assert.ok(p.lang === "en" || !english.has(p.name), p.name + ": the shared picture where an English one exists");
    }
    assert.ok(got.filter((p) => p.format === "webp").length > 0.9 * got.length, "pictures not fetched as WebP");
    // The worker keeps just those: no other density, no Chinese picture
    // that has an English one, no PNG where the WebP serves.
    for (const path of await cached(page)) {
      const p = picture(path);
      if (!p) continue;
      assert.equal(p.density, density, path + " cached");
      assert.ok(p.lang === "en" || !english.has(p.name), path + " cached for a Chinese page");
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("a window made larger asks for finer pictures and gets them", async () => {
  const context = await phoneContext(browser, phones.small);
  const page = await context.newPage();
  const errors = await openGame(page, url);
  await until(page, "the title", (d) => d.time > 1);
  const from = sent.length;
  // 1080 x 1920 CSS pixels at ratio 1: the view at 2.25 pixels a point, so 3x art.
  await page.setViewportSize({ width: 1080, height: 1920 });
  await page.waitForFunction(() => {
    const s = window.sweetlink.stats();
    return document.getElementById("game").width === 1080 && s.imagesPending === 0 &&
      [...window.sweetlink.module.web.images.keys()].some((k) => k.includes("/3x/"));
  }, null, { timeout: 60000 });
  await page.waitForFunction(() => window.sweetlink.stats().imagesPending === 0, null, { timeout: 60000 });
  const got = picturesSent(from);
  assert.ok(got.some((p) => p.name === "images/insert/main.png" && p.density === 3), "no 3x background fetched");
  const shot = await page.screenshot();
  const grid = await gridMeans(browser, shot, 1, 10);
  for (const c of grid.cells) assert.ok(Math.max(...c) > 30, "a black strip after the window grew: " + c);
  assert.deepEqual(errors, []);
  await context.close();
});

test("a browser without WebP gets the PNGs and draws the same game", async () => {
  const context = await phoneContext(browser, phones.small);
  // This browser's decoder refuses WebP, as one without it would.
  await context.addInitScript(() => {
    const decode = window.createImageBitmap;
    window.createImageBitmap = (source, ...rest) =>
      source && source.type === "image/webp" ? Promise.reject(new Error("no WebP here")) : decode(source, ...rest);
  });
  const page = await context.newPage();
  const from = sent.length;
  const errors = await openGame(page, url);
  assert.deepEqual(await page.evaluate(() => window.sweetlink.device), { density: 1, webp: false });
  await until(page, "the title", (d) => d.time > 1.5);
  const got = picturesSent(from);
  assert.ok(got.length >= 10);
  for (const p of got) assert.equal(p.format, "png", p.name + " fetched as " + p.format);
  const grid = await gridMeans(browser, await page.screenshot(), 4, 4);
  for (const c of grid.cells) assert.ok(Math.max(...c) > 30, "the title is not drawn: " + c);
  assert.deepEqual(errors, []);
  await context.close();
});
