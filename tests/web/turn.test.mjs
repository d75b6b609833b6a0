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
  // The device's ratio even on headless Chromium's software WebGL.
  const errors = await openGame(page, url + "&ratio=device");
  await page.setViewportSize({ width: phone.height, height: phone.width });
  await page.waitForFunction(([w, h]) => {
    const c = document.getElementById("game");
    return c.width === w && c.height === h;
  }, [phone.height * phone.dpr, phone.width * phone.dpr]);
  assert.deepEqual(await page.evaluate(() => window.sweetlink.stats().view), { width: phone.width, height: phone.height });

  let d = await until(page, "the play button", (d) => d.time > 1.5 && byImage(d.tree, "images/insert/play.png"));
  await page.waitForTimeout(300);
  const shot = await page.screenshot();
  writeFileSync(join(artifactDir(), "title-turned.png"), shot);
  // Bars left and right are black; the view in the middle is not.
  const strip = await gridMeans(browser, shot, 10, 1);
  assert.equal(strip.width, phone.height * phone.dpr);
  for (const k of [0, 9]) assert.ok(Math.max(...strip.cells[k]) < 2, "no bar at the side: " + strip.cells[k]);
  assert.ok(Math.max(...strip.cells[5]) > 30, "the view is dark: " + strip.cells[5]);
  // The play button, tapped where it is drawn now, opens the map.
  d = await dump(page);
  await tap(page, ...centre(byImage(d.tree, "images/insert/play.png")));
  await until(page, "the map", (d) => d.scene === "Level");
  assert.deepEqual(errors, []);
  await context.close();
});
