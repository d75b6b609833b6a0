// The page loads to the title, looks like the desktop's offscreen frame of
// the same moment, and draws sharply at the phone's pixel ratio.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { artifactDir, browser, dump, gridMeans, openGame, phoneContext, phones, servedGame, url } from "./support.mjs";

servedGame();

// The desktop game's own frame, drawn offscreen by the release binary.
function desktopShot(phone, seconds) {
  const binary = process.env.SWEETLINK_BINARY;
  if (!binary) return null;
  const dir = mkdtempSync(join(tmpdir(), "sweetlink-web-"));
  try {
    writeFileSync(join(dir, "s.txt"), "wait " + seconds + "\nshot " + join(dir, "title.png") + "\n");
    execFileSync(binary, ["--headless", "--lang", "en", "--window", phone.width + "x" + phone.height,
      "--settings", join(dir, "settings.sqlite3"), "--script", join(dir, "s.txt")], { stdio: "inherit" });
    return readFileSync(join(dir, "title.png"));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

for (const [name, phone] of Object.entries(phones)) {
  test("title at " + phone.width + "x" + phone.height + " ratio " + phone.dpr, async (t) => {
    const context = await phoneContext(browser, phone);
    const page = await context.newPage();
    const errors = await openGame(page, url);
    const d = await dump(page);
    assert.equal(d.scene, "HelloWorld");
    // The page fetched early exactly the images the first frame asked for
    // (web/page/first-scene.txt is up to date).
    const [early, asked] = await page.evaluate(() => [window.sweetlink.earlyFiles, window.sweetlink.firstFrameImages]);
    assert.deepEqual([...early].sort(), [...asked].sort(), "web/page/first-scene.txt does not match the title's first frame");

    // Sharp: the backing store is the CSS size times the ratio.
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("game");
      const r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, dpr: devicePixelRatio };
    });
    assert.equal(canvas.dpr, phone.dpr);
    assert.deepEqual([canvas.cssW, canvas.cssH], [phone.width, phone.height]);
    assert.deepEqual([canvas.w, canvas.h], [phone.width * phone.dpr, phone.height * phone.dpr]);

    // Let the title's opening moves settle, then compare on a coarse grid.
    await page.waitForFunction(() => window.sweetlink.dump().time >= 2.0);
    const shot = await page.screenshot();
    const d2 = await dump(page);
    writeFileSync(join(artifactDir(), "title-" + name + ".png"), shot);
    const desktop = desktopShot(phone, 2);
    if (!desktop) {
      t.diagnostic("SWEETLINK_BINARY not set: no desktop frame to compare with");
    } else {
      writeFileSync(join(artifactDir(), "title-" + name + "-desktop.png"), desktop);
      const cols = 12, rows = 20;
      const web = await gridMeans(browser, shot, cols, rows), desk = await gridMeans(browser, desktop, cols, rows);
      assert.equal(web.width, phone.width * phone.dpr);
      assert.equal(desk.width, phone.width);
      // Nodes that are moving (the twinkling stars, the pulsing button) are
      // at another point of their motion in the two frames: their cells are
      // left out, and everything else must agree.
      const moving = [];
      const walk = (n, busy) => {
        busy = busy || n.actions > 0;
        if (busy && n.world && n.visible !== false) moving.push(n.world);
        for (const c of n.children || []) walk(c, busy);
      };
      walk(d2.tree, false);
      // Node boxes are in the page's points (origin lower left), as the cells are.
      const onPage = (box) => box;
      let worst = 0, compared = 0;
      web.cells.forEach((c, i) => {
        const q = i % cols, r = Math.floor(i / cols);
        const x0 = q * phone.width / cols, x1 = (q + 1) * phone.width / cols;
        const y1 = phone.height - r * phone.height / rows, y0 = phone.height - (r + 1) * phone.height / rows;
        if (moving.map(onPage).some(([a, b, e, f]) => a < x1 && e > x0 && b < y1 && f > y0)) return;
        compared++;
        worst = Math.max(worst, ...c.map((v, k) => Math.abs(v - desk.cells[i][k])));
      });
      t.diagnostic("compared " + compared + " of " + web.cells.length + " cells, worst difference " + worst.toFixed(1));
      assert.ok(compared >= web.cells.length / 3, "too few still cells to compare: " + compared);
      assert.ok(worst < 10, "the title differs from the desktop's: worst cell differs by " + worst.toFixed(1));
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("on a software rasteriser the game draws at CSS pixels, sharp again with ?ratio=device", async () => {
  const context = await phoneContext(browser, phones.tall);
  const page = await context.newPage();
  const plain = url.replace("&ratio=device", "");
  for (const [query, ratio] of [["", 1], ["&ratio=device", phones.tall.dpr]]) {
    await openGame(page, plain + query);
    const got = await page.evaluate(() => ({ software: window.sweetlink.softwareGL, w: document.getElementById("game").width }));
    // Headless Chromium draws WebGL with SwiftShader; with a GPU the game keeps the device's ratio.
    assert.equal(got.software, true, "this Chromium has a GPU: the case says nothing here");
    assert.equal(got.w, phones.tall.width * ratio, "drawing buffer " + got.w + " px wide" + (query ? " with " + query : ""));
  }
  await context.close();
});
