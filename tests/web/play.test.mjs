// A player's way through the game by touch, at both phone sizes: the title,
// the map (a swipe to page 2 and back), level 1 through its intro, the item
// tutorial, a real link of three candies, pause and continue, and the clock
// running out to the lose dialog. Shots of the map and the board are kept.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { artifactDir, browser, byClass, byImage, cellPoint, centre, drag, find, inWindow, linkOfThree, openGame, phoneContext, phones, servedGame, tap, until, url } from "./support.mjs";

servedGame();

const tapNode = async (page, node) => {
  assert.ok(node, "nothing to tap");
  const [x, y] = centre(node);
  await tap(page, x, y);
};
const shot = async (page, name) => writeFileSync(join(artifactDir(), name + ".png"), await page.screenshot());

// Both phones at once: each has its own page and clock.
describe("play by touch", { concurrency: true }, () => {
  for (const [name, phone] of Object.entries(phones)) {
    test("play by touch at " + phone.width + "x" + phone.height + " ratio " + phone.dpr, { timeout: 240000 }, async () => {
      const context = await phoneContext(browser, phone);
      const page = await context.newPage();
      const errors = await openGame(page, url);
      // The game's own view on every phone, shown to fit.
      const view = await page.evaluate(() => window.sweetlink.stats().view);
      assert.deepEqual(view, { width: 480, height: 800 });

      // The play button drops in, then takes the player to the map.
      let d = await until(page, "the play button", (d) => {
        const b = byImage(d.tree, "images/insert/play.png");
        return b && b.actions === 0 || (b && d.time > 1.5);
      });
      await tapNode(page, byImage(d.tree, "images/insert/play.png"));
      d = await until(page, "the map", (d) => d.scene === "Level");
      await page.waitForTimeout(600);
      await shot(page, "map-" + name);

      // A swipe to the left turns to page 2, one to the right back to page 1.
      const pageX = (d) => find(d.tree, (n) => n.image === "images/level/bj.png").x;
      const w = view.width, mid = view.height * 0.4;
      await drag(page, await inWindow(page, [[w * 0.83, mid], [w * 0.62, mid], [w * 0.4, mid]]));
      d = await until(page, "page 2", (d) => Math.abs(pageX(d) + w) < 1);
      await drag(page, await inWindow(page, [[w * 0.2, mid], [w * 0.4, mid], [w * 0.62, mid]]));
      d = await until(page, "page 1 again", (d) => Math.abs(pageX(d)) < 1);

      // Level 1 opens its intro; its start button opens the board.
      const level1 = find(d.tree, (n) => n.type === "button" && n.tag === 1 && n.image === "images/level/Guan_1.png");
      await tapNode(page, level1);
      d = await until(page, "the intro", (d) => byClass(d.tree, "TanKuang") && byImage(d.tree, "images/tankuang/start_1.png"));
      await page.waitForTimeout(400);
      d = await until(page, "the intro", () => true);
      await tapNode(page, byImage(d.tree, "images/tankuang/start_1.png"));
      d = await until(page, "the board", (d) => d.scene === "Games");

      // The item tutorial: three pages, each tapped away; it gives one of each item.
      for (let i = 0; i < 3; ++i) {
        d = await until(page, "tutorial page " + (i + 1), (d) => {
          const t = byClass(d.tree, "DaoJuYinDao");
          return t && find(t, (n) => n.type === "button" && n.visible !== false && n.tag === i + 1);
        });
        const t = byClass(d.tree, "DaoJuYinDao");
        await tapNode(page, find(t, (n) => n.type === "button" && n.visible !== false && n.tag === i + 1));
      }
      d = await until(page, "the tutorial gone and the clock started", (d) => !byClass(d.tree, "DaoJuYinDao") && d.board.started === 1, 20000);
      assert.equal(d.settings.DaoJuActivity, 1);
      await shot(page, "board-" + name);

      // A real link of three, found on the board, dragged by finger.
      const link = linkOfThree(d.board);
      assert.ok(link, "no link of three on the board");
      const before = d.board.score;
      await drag(page, await inWindow(page, link.map((t) => cellPoint(t, view))), { steps: 4 });
      d = await until(page, "the score to rise", (d) => d.board.score > before);

      // Pause and continue.
      d = await until(page, "the board to settle", (d) => !d.board.busy);
      await tapNode(page, byImage(d.tree, "images/games/stop1.png"));
      d = await until(page, "the pause panel", (d) => d.board.paused === 1 && byImage(d.tree, "images/tankuang/goto_1.png"));
      await page.waitForTimeout(500);
      const ticks = (await until(page, "paused", () => true)).board.ticksLeft;
      await page.waitForTimeout(500);
      d = await until(page, "paused", () => true);
      assert.equal(d.board.ticksLeft, ticks, "the clock ran while paused");
      await tapNode(page, byImage(d.tree, "images/tankuang/goto_1.png"));
      d = await until(page, "play again", (d) => d.board.paused === 0 && d.board.ticksLeft < ticks);

      // Let the clock run out: the lose dialog. A level lasts 50 s; the
      // rest of it passes in virtual time, as a headless run's waits do.
      await page.evaluate((s) => window.sweetlink.run("wait " + s, { instant: true }), d.board.ticksLeft * 0.05 + 0.5);
      d = await until(page, "the lose dialog", (d) => d.state.one === 2 && byImage(d.tree, "images/tankuang/shibai.png"));
      assert.equal(d.board.ended, 1);
      await page.waitForTimeout(800);
      await shot(page, "lose-" + name);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
