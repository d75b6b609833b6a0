// The page's life: hidden, the game stops its clock and draws nothing, and
// goes on where it was when shown again; sound starts with the first touch.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browser, byImage, centre, dump, openGame, phoneContext, phones, run, servedGame, tap, until, url } from "./support.mjs";

servedGame();

// Headless Chromium never hides a page by itself (no other window covers
// it): the page is told it is hidden as a browser tells it, through
// document.visibilityState and the visibilitychange event, or through
// pagehide/pageshow when it is left for another page.
const leave = {
  "visibilitychange": {
    hide: () => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    },
    show: () => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "visible" });
      document.dispatchEvent(new Event("visibilitychange"));
    },
  },
  "pagehide": {
    hide: () => window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: true })),
    show: () => window.dispatchEvent(new PageTransitionEvent("pageshow", { persisted: true })),
  },
};

for (const [how, { hide, show }] of Object.entries(leave)) {
  test("hidden through " + how + ": the clock stops, shown again it goes on", async () => {
    const context = await phoneContext(browser, phones.small);
    const page = await context.newPage();
    const errors = await openGame(page, url);
    await run(page, "set-int DaoJuActivity 1\nplay-level 1\n");
    let d = await until(page, "the clock running", (d) => d.board && d.board.started === 1 && d.board.ticksLeft < 1000, 20000);

    await page.evaluate(hide);
    const away = await dump(page);
    const drawn = (await page.evaluate(() => window.sweetlink.stats())).framesDrawn;
    await page.waitForTimeout(1500);
    d = await dump(page);
    assert.equal(d.time, away.time, "game time passed while hidden");
    assert.equal(d.board.ticksLeft, away.board.ticksLeft, "the level clock ran while hidden");
    assert.equal((await page.evaluate(() => window.sweetlink.stats())).framesDrawn, drawn, "frames were drawn while hidden");

    const shownAt = Date.now();
    await page.evaluate(show);
    d = await until(page, "the clock going on", (d) => d.board.ticksLeft < away.board.ticksLeft - 5);
    // Time away is not game time: the clock goes on from where it stopped.
    // The game time since going away is at most the time since coming back
    // (however long a loaded machine took to show that), not the 1.5 s away too.
    const back = (Date.now() - shownAt) / 1000;
    assert.ok(d.time - away.time < back + 0.3, "the time away counted as game time: " + (d.time - away.time) + " s after " + back + " s back");
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test("a still screen draws no frames", async () => {
  const context = await phoneContext(browser, phones.small);
  const page = await context.newPage();
  await openGame(page, url);
  // The map stands still once its cross-fade is over.
  let d = await until(page, "the play button to rest", (d) => {
    const b = byImage(d.tree, "images/insert/play.png");
    return b && d.time > 1.5;
  });
  await tap(page, ...centre(byImage(d.tree, "images/insert/play.png")));
  await until(page, "the map", (d) => d.scene === "Level");
  // On a loaded machine the cross-fade takes longer than its game time: the
  // map is at rest once two counts half a second apart agree (a map that
  // draws on never gets there); from then on no frame in 1.5 s.
  const frames = () => page.evaluate(() => window.sweetlink.stats().framesDrawn);
  let a = await frames();
  for (let i = 0; i < 60; ++i) {
    await page.waitForTimeout(500);
    const now = await frames();
    if (now === a) break;
    a = now;
  }
  await page.waitForTimeout(1500);
  const b = await frames();
  assert.equal(b, a, "frames drawn on a still map");
  await context.close();
});

// Headless Chromium lets any page start sound (and counts the page as
// activated from the start); a phone's browser does not. The page gets a
// phone's rule: an audio context starts suspended and resumes only once a
// touch has ended on the page.
const phoneAudioRule = () => {
  let touched = false;
  for (const type of ["touchend", "pointerup"])
    window.addEventListener(type, () => (touched = true), { capture: true });
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...a) {
      super(...a);
      super.suspend();
    }
    resume() {
      return touched ? super.resume() : Promise.reject(new DOMException("no touch yet", "NotAllowedError"));
    }
  };
};

test("sound: the first touch starts the audio context, and a button's effect plays", async () => {
  const context = await phoneContext(browser, phones.small);
  await context.addInitScript(phoneAudioRule);
  const page = await context.newPage();
  await openGame(page, url);
  // Before any touch the browser keeps the context suspended.
  let a = await page.evaluate(() => window.sweetlink.audio());
  assert.notEqual(a.state, "running");
  assert.equal(a.effects, 0);
  let d = await until(page, "the switches", (d) => d.time > 1.5 && byImage(d.tree, "images/insert/listenon.png"));
  // The first touch (the sound-effects switch turned off) unlocks audio;
  // its own click comes before the context runs. The switch back on is
  // silent; the play button then clicks.
  await tap(page, ...centre(byImage(d.tree, "images/insert/musicon.png")));
  await page.waitForFunction(() => window.sweetlink.audio().state === "running", null, { timeout: 10000 });
  await until(page, "the switch off", (d) => d.settings.music === false);
  // The title's loop starts once audio runs.
  await page.waitForFunction(() => window.sweetlink.audio().music === "assets/musics/lisent.mp3", null, { timeout: 10000 });
  await page.waitForTimeout(700);
  d = await dump(page);
  await tap(page, ...centre(byImage(d.tree, "images/insert/musicoff.png")));
  d = await until(page, "the switch on", (d) => d.settings.music === true);
  await page.waitForTimeout(700);
  d = await dump(page);
  await tap(page, ...centre(byImage(d.tree, "images/insert/play.png")));
  await page.waitForFunction(() => window.sweetlink.audio().effects > 0, null, { timeout: 10000 });
  a = await page.evaluate(() => window.sweetlink.audio());
  assert.equal(a.lastEffect, "assets/musics/menu.mp3");
  await context.close();
});
