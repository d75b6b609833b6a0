// The web figures, side by side with the floor page (one wasm, one image,
// WebGL quads in one draw call), in headless Chromium on 127.0.0.1:
//   - bytes on the wire (gzip, as web/serve.mjs serves like a static host)
//     before the first frame and for the whole game, and the same on a 3x
//     and a 1x phone by the density of their pictures (bytes.mjs);
//   - navigation to the first drawn frame, as a ratio to the floor;
//   - frames drawn per second on a still screen;
//   - main-thread CPU of the page on the animated title against the floor
//     animating as many quads;
//   - the busiest frame (a full-board clear) draw time against the floor
//     drawing as many quads.
// Needs the web build (scripts/web --build-only) with its floor page.
//   node bench/web/run.mjs [--runs N] [--json FILE] [--no-lighthouse]
import { spawnSync } from "node:child_process";
import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { gzipSync } from "node:zlib";
import { launch, phoneContext, phones, repo, serve, siteDir } from "../../tests/web/support.mjs";
import { densityBytes, printDensityBytes } from "./bytes.mjs";

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 && i + 1 < args.length ? args[i + 1] : dflt; };
if (args.includes("--help")) {
  console.log("usage: node bench/web/run.mjs [--runs N] [--json FILE]");
  process.exit(0);
}
const runs = Math.max(1, Number(opt("--runs", "5")));
const site = siteDir(), floorDir = process.env.SWEETLINK_FLOOR || join(repo, "build-web", "floor");
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Bytes are counted where a host sends them: the bodies the server writes.
const sent = { game: 0, floor: 0 };
const game = await serve(site, 0, "127.0.0.1", { onSent: (n) => (sent.game += n) });
const floor = await serve(floorDir, 0, "127.0.0.1", { onSent: (n) => (sent.floor += n) });
const gameUrl = "http://127.0.0.1:" + game.address().port + "/?lang=en";
const floorUrl = (q) => "http://127.0.0.1:" + floor.address().port + "/floor.html" + q;
const browser = await launch();
const out = {};

// Bytes sent and the moment of the first frame, for a first visit (a fresh
// context: nothing cached, no service worker yet).
async function firstVisit(which, url, mark, wholeDone) {
  const context = await phoneContext(browser, phones.small);
  const page = await context.newPage();
  const before = sent[which];
  await page.goto(url);
  await page.waitForFunction((m) => performance.getEntriesByName(m).length > 0, mark, { timeout: 60000, polling: 5 });
  const firstBytes = sent[which] - before;
  const first = await page.evaluate((m) => performance.getEntriesByName(m)[0].startTime, mark);
  let whole = null;
  if (wholeDone) {
    // Everything the page and its service worker fetch, until quiet.
    await page.waitForFunction(wholeDone, null, { timeout: 60000 });
    let last = -1;
    while (last !== sent[which]) {
      last = sent[which];
      await sleep(1000);
    }
    whole = sent[which] - before;
  }
  await context.close();
  return { first, firstBytes, whole };
}

const g = [], f = [];
for (let i = 0; i < runs; ++i) {
  g.push(await firstVisit("game", gameUrl, "sweetlink-first-frame",
    () => window.sweetlink.timings.everything && navigator.serviceWorker.controller));
  f.push(await firstVisit("floor", floorUrl("?quads=1"), "floor-first-frame"));
}
const files = JSON.parse(readFileSync(join(site, "files.json"), "utf8")).files;
const gz = (p) => gzipSync(readFileSync(join(site, p)), { level: 9 }).length;
const compressible = /\.(js|wasm|json|html|webmanifest)$/;
const served = files.reduce((n, e) => n + (compressible.test(e.path) ? gz(e.path) : e.bytes), 0);
out.bytes = {
  firstFrame: median(g.map((r) => r.firstBytes)),
  wholeGameFirstVisit: median(g.map((r) => r.whole)),
  allFilesServed: served,
  allFilesRaw: files.reduce((n, e) => n + e.bytes, 0),
  floorFirstFrame: median(f.map((r) => r.firstBytes)),
};
out.firstFrameMs = { game: median(g.map((r) => r.first)), floor: median(f.map((r) => r.first)) };
out.firstFrameMs.ratio = out.firstFrameMs.game / out.firstFrameMs.floor;

// Frames on a still screen and CPU of the animated title.
async function cpuOver(page, ms) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const get = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const a = await get();
  await sleep(ms);
  const b = await get();
  await cdp.detach();
  return { taskPerSecond: (b.TaskDuration - a.TaskDuration) / (ms / 1000), scriptPerSecond: (b.ScriptDuration - a.ScriptDuration) / (ms / 1000) };
}
{
  const context = await phoneContext(browser, phones.small);
  const page = await context.newPage();
  await page.goto(gameUrl);
  await page.waitForFunction(() => window.sweetlink && window.sweetlink.timings.firstFrame, null, { timeout: 60000 });
  // The title animates (its rays turn, stars twinkle, the button pulses).
  await sleep(2500);
  const f0 = await page.evaluate(() => window.sweetlink.stats());
  const cpu = await cpuOver(page, 5000);
  const f1 = await page.evaluate(() => window.sweetlink.stats());
  out.title = { quads: f1.quads, drawCalls: f1.drawCalls, fps: (f1.framesDrawn - f0.framesDrawn) / 5, ...cpu };
  // The map: still once it is shown.
  await page.evaluate(() => window.sweetlink.module._sl_bench_screen(1));
  await sleep(1500);
  const s0 = await page.evaluate(() => window.sweetlink.stats());
  const cpuStill = await cpuOver(page, 5000);
  const s1 = await page.evaluate(() => window.sweetlink.stats());
  out.still = { fps: (s1.framesDrawn - s0.framesDrawn) / 5, ...cpuStill };

  // The busiest frame: a whole board of one kind linked through a cross special.
  const busiest = [];
  for (let round = 0; round < 10; ++round) {
    await page.evaluate(() => window.sweetlink.module._sl_bench_screen(2));
    await sleep(1200);
    await page.evaluate(() => window.sweetlink.module.web.resetStats());
    // Laid once the board is still (the clear needs a board at rest).
    while (!(await page.evaluate(() => window.sweetlink.module._sl_bench_busiest()))) await sleep(100);
    await sleep(900);
    busiest.push(await page.evaluate(() => { const s = window.sweetlink.stats(); return { ms: s.busiestDrawMs, quads: s.busiestQuads }; }));
  }
  out.busiest = { drawMs: median(busiest.map((b) => b.ms)), quads: Math.max(...busiest.map((b) => b.quads)) };
  await context.close();
}
{
  const context = await phoneContext(browser, phones.small);
  const page = await context.newPage();
  await page.goto(floorUrl("?animate=1&quads=" + out.title.quads));
  await page.waitForFunction(() => performance.getEntriesByName("floor-first-frame").length > 0);
  await sleep(2500);
  const a = await page.evaluate(() => window.floorStats.frames);
  const cpu = await cpuOver(page, 5000);
  const b = await page.evaluate(() => window.floorStats.frames);
  out.floorAnimated = { quads: out.title.quads, fps: (b - a) / 5, ...cpu };
  await context.close();
}
{
  const context = await phoneContext(browser, phones.small);
  const page = await context.newPage();
  await page.goto(floorUrl("?animate=1&quads=" + out.busiest.quads));
  await page.waitForFunction(() => performance.getEntriesByName("floor-first-frame").length > 0);
  await sleep(2000);
  // One frame's draw is below the page clock's 0.1 ms grain: the mean over many.
  const a = await page.evaluate(() => ({ ...window.floorStats }));
  await sleep(3000);
  const b = await page.evaluate(() => ({ ...window.floorStats }));
  out.floorBusiest = { quads: out.busiest.quads, drawMs: (b.totalDrawMs - a.totalDrawMs) / Math.max(1, b.frames - a.frames) };
  await context.close();
}
// Bytes by density: a 3x phone and a 1x one fetch their own pictures.
out.bytesByDensity = await densityBytes(browser, runs);
await browser.close();
game.close();
floor.close();

const kb = (n) => (n / 1024).toFixed(0) + " KiB";
console.log("web figures (headless Chromium " + "on 127.0.0.1, median of " + runs + " first visits)");
console.log("  bytes before the first frame   game " + kb(out.bytes.firstFrame) + "   floor " + kb(out.bytes.floorFirstFrame));
console.log("  bytes, whole game (1st visit)  " + kb(out.bytes.wholeGameFirstVisit) + "   all files as served " + kb(out.bytes.allFilesServed) + " (raw " + kb(out.bytes.allFilesRaw) + ")");
console.log("  navigation to first frame      game " + out.firstFrameMs.game.toFixed(0) + " ms   floor " + out.firstFrameMs.floor.toFixed(0) + " ms   ratio " + out.firstFrameMs.ratio.toFixed(2));
console.log("  still screen                   " + out.still.fps.toFixed(1) + " frames/s drawn, main thread " + (out.still.taskPerSecond * 1000).toFixed(1) + " ms/s");
console.log("  animated title                 " + out.title.quads + " quads in " + out.title.drawCalls + " draw calls, " + out.title.fps.toFixed(0) + " frames/s, main thread " + (out.title.taskPerSecond * 1000).toFixed(1) + " ms/s");
console.log("  floor animating as many quads  " + out.floorAnimated.fps.toFixed(0) + " frames/s, main thread " + (out.floorAnimated.taskPerSecond * 1000).toFixed(1) + " ms/s");
console.log("  busiest frame (board clear)    " + out.busiest.quads + " quads, draw " + out.busiest.drawMs.toFixed(2) + " ms   floor " + out.floorBusiest.drawMs.toFixed(2) + " ms");
printDensityBytes(out.bytesByDensity);
const json = opt("--json", "");
if (json) writeFileSync(json, JSON.stringify(out, null, 2) + "\n");

// Lighthouse's four scores for the page (bench/web/lighthouse.mjs; its
// packages: npm ci in bench/web), unless --no-lighthouse.
if (!args.includes("--no-lighthouse"))
  spawnSync(process.execPath, [join(repo, "bench", "web", "lighthouse.mjs"), "--runs", "3"], { stdio: "inherit" });
