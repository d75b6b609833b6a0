// A phone turned (or the browser's bars coming and going): the game's
// 480 x 800 view is shown whole, scaled by one factor to fit the page as it
// is now, the screen's background covering the spare space beside it, on a
// sharp canvas; a touch lands on what is drawn there. Turned either way.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { artifactDir, browser, byImage, centre, dump, gridMeans, openGame, phoneContext, phones, servedGame, tap, until, url } from "./support.mjs";

servedGame();

// Turns the page to this size and waits for the canvas to follow.
async function turn(page, width, height, dpr) {
  await page.setViewportSize({ width, height });
  await page.waitForFunction(([w, h]) => {
    const c = document.getElementById("game");
    return c.width === w && c.height === h;
  }, [width * dpr, height * dpr]);
}

// The title on the page as it is now: the view whole and the window covered
// (no black strip on any side), and the play button, tapped where it is
// drawn, opens the map.
async function titleFillsThePage(page, name, phone, width, height) {
  assert.deepEqual(await page.evaluate(() => window.sweetlink.stats().view), { width: 480, height: 800 });
  let d = await until(page, "the play button", (d) => d.time > 1.5 && byImage(d.tree, "images/insert/play.png"));
  await page.waitForTimeout(300);
  const shot = await page.screenshot();
  writeFileSync(join(artifactDir(), "title-" + name + ".png"), shot);
  const cols = width > height ? 10 : 1, rows = width > height ? 1 : 10;
  const strip = await gridMeans(browser, shot, cols, rows);
  assert.equal(strip.width, width * phone.dpr);
  for (const k of [0, cols * rows - 1, Math.floor(cols * rows / 2)])
    assert.ok(Math.max(...strip.cells[k]) > 30, name + ": a black strip where the background should cover: " + strip.cells[k]);
  d = await dump(page);
  await tap(page, ...centre(byImage(d.tree, "images/insert/play.png")));
  await until(page, "the map", (d) => d.scene === "Level");
}

test("turned to landscape: the view is fitted by one factor, the sides covered, and touches still hit", async () => {
  const phone = phones.tall;
  const context = await phoneContext(browser, phone);
  const page = await context.newPage();
  const errors = await openGame(page, url);
  await turn(page, phone.height, phone.width, phone.dpr);
  await titleFillsThePage(page, "turned", phone, phone.height, phone.width);
  assert.deepEqual(errors, []);
  await context.close();
});

test("started in landscape and turned upright: the upright screen is filled", async () => {
  const phone = phones.tall;
  const context = await phoneContext(browser, { ...phone, width: phone.height, height: phone.width });
  const page = await context.newPage();
  const errors = await openGame(page, url);
  await turn(page, phone.width, phone.height, phone.dpr);
  await titleFillsThePage(page, "turned-upright", phone, phone.width, phone.height);
  // Fitted to the upright page's width, as a page opened upright is.
  const fit = await page.evaluate(() => {
    const r = document.getElementById("game").getBoundingClientRect();
    return Math.min(r.width / 480, r.height / 800);
  });
  assert.ok(Math.abs(fit - phone.width / 480) < 1e-6, "the view does not fill the upright width: " + fit);
  assert.deepEqual(errors, []);
  await context.close();
});
