// A phone turned (or the browser's bars coming and going): the game keeps
// its view, shows it whole between bars on a sharp canvas, and a touch lands
// on what is drawn there.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { artifactDir, browser, byImage, centre, dump, gridMeans, openGame, phoneContext, phones, servedGame, tap, until, url } from "./support.mjs";

servedGame();

test("turned to landscape: the view is kept, fitted between bars, and touches still hit", async () => {
  const phone = phones.tall;
  const context = await phoneContext(browser, phone);
  const page = await context.newPage();
  const errors = await openGame(page, url);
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
