// A player's main path through the web game, the same in every browser
// engine (main-ENGINE.test.mjs runs it in one): the page loads to the title,
// a real tap opens the map, a real drag links three candies and scores, a
// reload keeps the settings, the game starts and plays offline from its
// worker, a network drop or a page left during background loading loses no
// picture, a new build deployed while the game runs takes over at the
// reload, and with WebGL turned off the page says so in its language.
// One engine per file; each case has its own served site (its own origin,
// so its own storage and worker).
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { startEngine } from "./engines.mjs";
import { byImage, cellPoint, centre, linkOfThree, packNextBuild, siteDir, testServer } from "./support.mjs";

const started = (p) => p.waitFor(() => window.sweetlink && window.sweetlink.dump &&
  document.getElementById("loader").classList.contains("done"), null, 90000, "the first frame");
const dumpOf = (p) => p.evaluate(() => window.sweetlink.dump());
async function until(p, what, pred, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    const d = await dumpOf(p);
    if (pred(d)) return d;
    if (Date.now() > end) throw new Error("waited " + timeout + " ms for " + what + "; scene " + d.scene);
    await new Promise((r) => setTimeout(r, 100));
  }
}
// Window points (the canvas's CSS pixels, origin lower left, as the dump's
// boxes are) to the page's CSS pixels.
const toPage = (p, x, y) => p.evaluate(([x, y]) => {
  const c = document.getElementById("game").getBoundingClientRect();
  return [c.left + x, c.top + c.height - y];
}, [x, y]);
// The game's view points to the page's CSS pixels, through the fit the game draws with.
const viewToPage = (p, x, y) => p.evaluate(([x, y]) => {
  const view = window.sweetlink.stats().view;
  const c = document.getElementById("game").getBoundingClientRect();
  const s = Math.min(c.width / view.width, c.height / view.height);
  const left = c.left + (c.width - view.width * s) / 2, top = c.top + (c.height - view.height * s) / 2;
  return [left + x * s, top + (view.height - y) * s];
}, [x, y]);
const tap = async (p, x, y) => p.tapAt(...(await toPage(p, x, y)));
const tapImage = async (p, d, image) => {
  const node = byImage(d.tree, image);
  assert.ok(node, "no " + image + " on the screen");
  await tap(p, ...centre(node));
};
// The game's pictures by state: every one asked for is here, none lost.
const pictures = (p) => p.evaluate(() => {
  const out = { ready: 0, uploaded: 0, loading: [], failed: [] };
  for (const [url, e] of window.sweetlink.module.web.images)
    Array.isArray(out[e.state]) ? out[e.state].push(url) : out[e.state]++;
  return out;
});
const allPicturesHere = async (p, what) => {
  await p.waitFor(() => [...window.sweetlink.module.web.images.values()].every((e) => e.state !== "loading"), null, 60000,
    what + ": pictures still loading");
  const got = await pictures(p);
  assert.deepEqual(got.failed, [], what + ": pictures lost");
  return got;
};
const errorsOf = async (p) => [...p.errors, ...((await p.evaluate(() => window.sweetlink && window.sweetlink.errors)) || ["no window.sweetlink"])];
// The board of level 1 with its clock running (the item tutorial and the gift pack already seen).
const boardOfLevel = async (p, level) => {
  await p.evaluate((l) => window.sweetlink.run("set-int DaoJuActivity 1\nset-int BigActivity 1\nplay-level " + l + "\n"), level);
  return until(p, "the board's clock", (d) => d.board && d.board.started === 1 && !d.board.busy, 30000);
};

export function mainPath(engineName) {
  let engine, work, next, nextVersion;
  before(async () => {
    work = mkdtempSync(join(tmpdir(), "sweetlink-" + engineName + "-"));
    next = join(work, "next");
    nextVersion = packNextBuild(siteDir(), next, "the next build");
    engine = await startEngine(engineName);
  });
  after(async () => {
    await engine?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  // A case: a page of its own on a site of its own.
  const withPage = (body) => async (t) => {
    const site = await testServer();
    const page = await engine.open();
    try {
      await body(page, site, t);
    } finally {
      await page.close();
      await site.close();
    }
  };

  describe(engineName + ": the main path", () => {
    test("loads to the title; a tap opens the map; a drag links three candies and scores", withPage(async (p, site) => {
      await p.goto(site.url("en"));
      await started(p);
      let d = await until(p, "the title's play button", (d) => d.scene === "HelloWorld" && d.time > 1.5 && byImage(d.tree, "images/insert/play.png"));
      assert.equal(await p.evaluate(() => document.documentElement.lang), "en");
      await tapImage(p, d, "images/insert/play.png");
      await until(p, "the map", (d) => d.scene === "Level");

      d = await boardOfLevel(p, 1);
      const link = linkOfThree(d.board);
      assert.ok(link, "no link of three on the board");
      const view = await p.evaluate(() => window.sweetlink.stats().view);
      const points = [];
      for (const tag of link) points.push(await viewToPage(p, ...cellPoint(tag, view)));
      await p.dragThrough(points);
      d = await until(p, "the score to rise", (d) => d.board.score > 0, 20000);
      await allPicturesHere(p, "the board");
      assert.deepEqual(await errorsOf(p), []);
    }));

    test("a reload keeps the settings", withPage(async (p, site) => {
      await p.goto(site.url("en"));
      await started(p);
      let d = await until(p, "the switches", (d) => d.time > 1.5 && byImage(d.tree, "images/insert/musicon.png"));
      await tapImage(p, d, "images/insert/musicon.png");
      await until(p, "the effects switch off", (d) => d.settings.music === false);
      await p.evaluate(() => window.sweetlink.run("set-bool guan2 true\nset-int guanA1 3\nset-int RMB 25\n"));
      await p.reload();
      await started(p);
      d = await until(p, "the title again", (d) => d.scene === "HelloWorld" && d.time > 1);
      assert.deepEqual([d.settings.music, d.settings.guan2, d.settings.guanA1, d.settings.RMB], [false, true, 3, 25]);
      assert.ok(byImage(d.tree, "images/insert/musicoff.png"), "the effects switch is not shown off");
    }));

    test("offline, the game starts and plays from its worker", withPage(async (p, site) => {
      await p.goto(site.url("en"));
      await started(p);
      await p.waitFor(() => navigator.serviceWorker.controller && window.sweetlink.timings.everything, null, 90000,
        "the worker to keep the game");
      site.down();
      await p.reload();
      await started(p);
      let d = await until(p, "the title", (d) => d.time > 1.5 && byImage(d.tree, "images/insert/play.png"));
      await tapImage(p, d, "images/insert/play.png");
      await until(p, "the map", (d) => d.scene === "Level");
      await boardOfLevel(p, 3);
      await allPicturesHere(p, "the board, offline");
      assert.deepEqual(await errorsOf(p), []);
    }));

    test("a network drop during background loading loses no picture", withPage(async (p, site) => {
      let dropped = false;
      site.onBackground(() => {
        dropped = true;
        site.drop(1000);
      });
      await p.goto(site.url("en"));
      await started(p);
      await p.waitFor(() => window.sweetlink.timings.everything, null, 90000, "the background loading");
      assert.ok(dropped, "the network never dropped");
      await allPicturesHere(p, "after the drop");
      await boardOfLevel(p, 1);
      await allPicturesHere(p, "the board after the drop");
      assert.equal(await p.evaluate(() => window.sweetlink.stats().imagesPending), 0);
    }));

    test("left during background loading and come back: no error, every picture drawn", withPage(async (p, site, t) => {
      let holding = false;
      site.onBackground(() => {
        holding = true;
        site.hold();
      });
      await p.goto(site.url("en"));
      await started(p);
      const startedAt = await p.evaluate(() => window.sweetlink.timings.start);
      while (!holding) await new Promise((r) => setTimeout(r, 50));
      // The page's fetches are cut off as it is left. (WebKit keeps them
      // going meanwhile, and so the browser's six connections to the site:
      // the server answers them soon after.)
      const left = p.goto(site.base + "elsewhere.html");
      await new Promise((r) => setTimeout(r, 500));
      site.release();
      await left;
      await p.back();
      await started(p);
      const restored = (await p.evaluate(() => window.sweetlink.timings.start)) === startedAt;
      t.diagnostic(restored ? "restored from the back-forward cache" : "loaded again (no back-forward cache)");
      await p.waitFor(() => window.sweetlink.timings.everything, null, 90000, "the background loading");
      await allPicturesHere(p, "back on the page");
      await p.evaluate(() => window.sweetlink.run("wait 0"));
      assert.equal(await p.evaluate(() => window.sweetlink.stats().imagesPending), 0);
      assert.deepEqual(await errorsOf(p), []);
    }));

    test("a new build deployed while the game runs takes over at the reload", withPage(async (p, site, t) => {
      await p.goto(site.url("en"));
      await started(p);
      const first = await p.evaluate(() => window.sweetlink.version);
      await p.waitFor(() => navigator.serviceWorker.controller && window.sweetlink.timings.everything, null, 90000,
        "the worker to keep the game");
      // The host deploys the next release; the game, started again, finds it
      // once it has what it wants, and its worker fetches it.
      site.deploy(next);
      await p.reload();
      await started(p);
      assert.equal(await p.evaluate(() => window.sweetlink.version), first, "the start after the deploy mixed builds");
      // The worker serving the page's address without a build named is the active one.
      await p.waitFor(async (v) => (await (await fetch("files.json")).json()).version === v, nextVersion, 150000,
        "the worker to take the new build");
      // The running page still gets its own build's files.
      assert.equal(await p.evaluate(async (v) => (await (await fetch("files.json?v=" + v)).json()).version, first), first);
      const t0 = Date.now();
      await p.reload();
      await started(p);
      t.diagnostic("reload to the new build's first frame: " + (Date.now() - t0) + " ms");
      assert.equal(await p.evaluate(() => window.sweetlink.version), nextVersion);
      const builds = await p.evaluate(() => [...new Set(performance.getEntriesByType("resource")
        .map((e) => new URL(e.name).searchParams.get("v")).filter(Boolean))]);
      assert.deepEqual(builds, [nextVersion], "files of more than one build");
      assert.deepEqual(await errorsOf(p), []);
    }));
  });

  describe(engineName + " with WebGL turned off", () => {
    let off;
    before(async () => (off = await startEngine(engineName, { webgl: false })));
    after(async () => off?.close());
    for (const [lang, words] of [["en", /draws with WebGL.*turn on WebGL/is], ["zh", /WebGL.*开启 WebGL/s]]) {
      test("the page says in " + lang + " that the game needs WebGL and how to turn it on", async () => {
        const site = await testServer();
        const p = await off.open();
        try {
          await p.goto(site.url(lang));
          const said = await p.waitFor(() => document.getElementById("loader").classList.contains("stopped") &&
            document.getElementById("status").textContent, null, 60000, "the message");
          assert.match(said, words);
          const shown = await p.evaluate(() => {
            const r = document.getElementById("status").getBoundingClientRect();
            return r.width > 100 && r.height > 10 && getComputedStyle(document.getElementById("loader")).display !== "none";
          });
          assert.ok(shown, "the message is not on the screen");
          assert.deepEqual(await errorsOf(p), []);
        } finally {
          await p.close();
          await site.close();
        }
      });
    }
  });
}
