// Offline and updates: the first visit caches every file of the build; with
// the server gone the game starts and plays from that cache; a new build put
// on the server is fetched in the background and taken on the next start,
// with no file of the old build mixed in.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { byImage, centre, dump, launch, phoneContext, phones, repo, serve, siteDir, tap, until } from "./support.mjs";

let browser, dir, server;
before(async () => {
  browser = await launch();
  dir = mkdtempSync(join(tmpdir(), "sweetlink-offline-"));
});
after(async () => {
  await browser?.close();
  if (server) await stop(server);
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const stop = (server) => new Promise((r) => {
  server.closeAllConnections();
  server.close(r);
});

const started = (page) => page.waitForFunction(
  () => window.sweetlink && window.sweetlink.dump && document.getElementById("loader").classList.contains("done"),
  null, { timeout: 60000 });

// Every file the page fetched that names a build names this one.
async function onlyBuild(page, version) {
  const urls = await page.evaluate(() => performance.getEntriesByType("resource").map((e) => e.name));
  const builds = new Set(urls.map((u) => new URL(u).searchParams.get("v")).filter(Boolean));
  assert.deepEqual([...builds], [version], "files of more than one build: " + [...builds].join(", "));
}

// The site's files, and the shared pictures the English ones replace.
function languageFiles(site) {
  const list = JSON.parse(readFileSync(join(site, "files.json"), "utf8")).files.map((f) => f.path);
  const replaced = list.filter((p) => list.includes("assets/lang/en/" + p.slice("assets/".length)));
  assert.ok(replaced.length > 0, "no shared picture has an English one");
  return { list, replaced };
}
// What a page in this language on a 1x screen keeps of the art: each of
// the game's pictures once, at 1x, in its language where it has its own, as
// WebP where the site has one; every sound; the page's icon; the list of
// pictures. No other density, no other language, no other icon.
function artFor(list, lang) {
  const has = new Set(list);
  const want = [];
  for (const m of list.map((p) => /^assets\/(images\/.*)\.png$/.exec(p)).filter(Boolean)) {
    const own = "assets/lang/" + lang + "/" + m[1];
    const base = has.has(own + ".png") ? own : "assets/" + m[1];
    want.push(has.has(base + ".webp") ? base + ".webp" : base + ".png");
  }
  want.push(...list.filter((p) => p.startsWith("assets/musics/")), "assets/icons/sweetlink-192.png", "assets/pictures.list");
  return want.sort();
}
// The game's files a build's cache holds.
const cachedAssets = (page, version) => page.evaluate(async (v) => (await (await caches.open("sweetlink-" + v)).keys())
  .map((r) => new URL(r.url).pathname.slice(1)).filter((p) => p.startsWith("assets/")).sort(), version);

test("a Chinese page caches the shared pictures at its density and no English one", { timeout: 120000 }, async () => {
  const s = await serve(siteDir(), 0);
  try {
    const context = await phoneContext(browser, phones.small);
    const page = await context.newPage();
    await page.goto("http://127.0.0.1:" + s.address().port + "/?lang=zh");
    await started(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
    const { list } = languageFiles(siteDir());
    const version = await page.evaluate(() => window.sweetlink.version);
    assert.deepEqual(await cachedAssets(page, version), artFor(list, "zh"));
    await context.close();
  } finally {
    await stop(s);
  }
});

test("offline from the cache, and a new build taken on the next start", { timeout: 300000 }, async () => {
  const site = join(dir, "site");
  cpSync(siteDir(), site, { recursive: true });
  server = await serve(site, 0);
  const port = server.address().port;
  const url = "http://127.0.0.1:" + port + "/?lang=en";

  const context = await phoneContext(browser, phones.small);
  let page = await context.newPage();
  const pageErrors = [];
  page.on("pageerror", (e) => pageErrors.push(String(e)));
  await page.goto(url);
  await started(page);
  const first = await page.evaluate(() => window.sweetlink.version);
  // The worker has cached the whole build and controls the page.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });

  // Only this page's language is cached: the English pictures, and of the
  // shared ones only those English does not replace (at this screen's density).
  const { list, replaced } = languageFiles(site);
  assert.deepEqual(await cachedAssets(page, first), artFor(list, "en"));
  // A left-out file of the build asked for is fetched, and kept from then on.
  assert.equal(await page.evaluate(async ([p, v]) => (await fetch(p + "?v=" + v)).status, [replaced[0], first]), 200);
  assert.ok((await cachedAssets(page, first)).includes(replaced[0]), replaced[0] + " was not kept");

  // No network: the game starts and plays from the cache, screens it had
  // not shown before included.
  await stop(server);
  server = null;
  await page.reload();
  await started(page);
  assert.equal(await page.evaluate(() => window.sweetlink.version), first);
  let d = await until(page, "the title", (d) => d.time > 1.5 && byImage(d.tree, "images/insert/play.png"));
  await tap(page, ...centre(byImage(d.tree, "images/insert/play.png")));
  await until(page, "the map", (d) => d.scene === "Level");
  await page.evaluate(() => window.sweetlink.run("set-int DaoJuActivity 1\nplay-level 3\nwait 1\n"));
  d = await until(page, "the board", (d) => d.scene === "Games" && d.board);
  await page.waitForFunction(() => window.sweetlink.stats().imagesPending === 0 &&
    [...window.sweetlink.module.web.images.values()].every((e) => e.state !== "failed" && e.state !== "loading"), null, { timeout: 20000 });
  await onlyBuild(page, first);

  // A new build on the server (its content differs, so does its version).
  const next = join(dir, "next");
  execFileSync(process.execPath, [join(repo, "web", "pack.mjs"), "--app", site, "--assets", join(site, "assets"),
    "--page", join(repo, "web", "page"), "--languages", process.env.SWEETLINK_LANGUAGES, "--out", next,
    "--note", "the next build", "--webp-cache", join(siteDir(), "..", "webp-cache")], { stdio: "ignore" });
  rmSync(site, { recursive: true, force: true });
  cpSync(next, site, { recursive: true });
  server = await serve(site, port);

  // This start still plays the build it has, and fetches the new one meanwhile.
  await page.reload();
  await started(page);
  assert.equal(await page.evaluate(() => window.sweetlink.version), first);
  await onlyBuild(page, first);
  // Once the worker holds the new build, the next start is it.
  const v2 = JSON.parse(readFileSync(join(site, "files.json"), "utf8")).version;
  // The active worker answers the list for an address that names no build.
  const workerHolds = (v) => page.evaluate(async (v) => {
    const meta = await caches.open("sweetlink-meta");
    const failed = await meta.match("install-error");
    if (failed) return "install failed: " + (await failed.text());
    return (await (await fetch("files.json")).json()).version === v ? "yes" : "not yet";
  }, v);
  // Up to two minutes: on a loaded machine Chromium has been seen to take a
  // minute to start the new worker or to let it take over from the old one.
  // Now and then Chromium leaves the new worker waiting (installed,
  // skipWaiting asked) for as long as the page that fetched it stays open; a
  // player who closes the game and opens it again lets it take over. So after
  // 15 s the test does that.
  let holds = "not yet";
  for (let i = 0; i < 480 && holds === "not yet"; ++i) {
    holds = await workerHolds(v2);
    if (holds !== "not yet") break;
    if (i === 60) {
      await page.close();
      page = await context.newPage();
      page.on("pageerror", (e) => pageErrors.push(String(e)));
      await page.goto(url);
      await started(page);
    }
    await new Promise((r) => setTimeout(r, 250));
  }
  assert.equal(holds, "yes", "the worker did not take the new build");
  // The running page still gets its own build's files.
  assert.equal(await page.evaluate(async (v) => (await (await fetch("files.json?v=" + v)).json()).version, first), first);

  // The next start is the new build, whole.
  await page.reload();
  await started(page);
  const second = await page.evaluate(() => window.sweetlink.version);
  assert.equal(second, v2);
  await onlyBuild(page, second);
  d = await until(page, "the title", (d) => d.scene === "HelloWorld");
  assert.deepEqual(pageErrors, []);
  await context.close();
});
