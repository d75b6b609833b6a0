// Stored settings in the browser: kept across a reload, and a store that is
// refused (private mode) or full leaves a game that still plays, keeps the
// values for the visit, says so once and loses nothing already stored.
import assert from "node:assert/strict";
import { test } from "node:test";
import { browser, byImage, centre, dump, openGame, phoneContext, phones, run, servedGame, tap, until, url } from "./support.mjs";

servedGame();

const warnings = (page) => {
  const seen = [];
  page.on("console", (m) => { if (m.text().includes("settings are kept for this visit")) seen.push(m.text()); });
  return seen;
};

// Turns the title's sound-effects switch off by touch.
async function effectsOff(page) {
  let d = await until(page, "the switches", (d) => d.time > 1.5 && byImage(d.tree, "images/insert/musicon.png"));
  await tap(page, ...centre(byImage(d.tree, "images/insert/musicon.png")));
  return until(page, "the switch off", (d) => d.settings.music === false && byImage(d.tree, "images/insert/musicoff.png"));
}

// Plays into the map and back to the title: the game goes on whatever the store does.
async function playsOn(page) {
  await page.waitForTimeout(700);
  let d = await dump(page);
  await tap(page, ...centre(byImage(d.tree, "images/insert/play.png")));
  await until(page, "the map", (d) => d.scene === "Level");
}

test("a reload keeps progress and switches", async () => {
  const context = await phoneContext(browser, phones.small);
  const page = await context.newPage();
  await openGame(page, url);
  await effectsOff(page);
  // Progress as a won level leaves it: level 2 open, 3 stars on level 1.
  await run(page, "set-bool guan2 true\nset-int guanA1 3\nset-int guanNow 2\nset-int RMB 25\n");
  const stored = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
  assert.equal(stored["sweetlink:music"], "bool:false");
  assert.equal(stored["sweetlink:guanA1"], "int:3");

  await page.reload();
  await page.waitForFunction(() => window.sweetlink && window.sweetlink.dump && document.getElementById("loader").classList.contains("done"));
  const d = await until(page, "the title", (d) => d.scene === "HelloWorld" && d.time > 1);
  assert.equal(d.settings.music, false);
  assert.equal(d.settings.guan2, true);
  assert.equal(d.settings.guanA1, 3);
  assert.equal(d.settings.guanNow, 2);
  assert.equal(d.settings.RMB, 25);
  // The title shows the switch as it was left.
  assert.ok(byImage(d.tree, "images/insert/musicoff.png"), "the effects switch is not shown off");
  await context.close();
});

// What a browser does to localStorage when it will not keep anything.
const refusals = {
  "storage refused (private mode)": () => {
    Object.defineProperty(window, "localStorage", {
      configurable: true,
      get() { throw new DOMException("The operation is insecure.", "SecurityError"); },
    });
  },
  "storage full": () => {
    localStorage.setItem("sweetlink:guan2", "bool:true");
    localStorage.setItem("sweetlink:RMB", "int:7");
    Storage.prototype.setItem = function () { throw new DOMException("quota exceeded", "QuotaExceededError"); };
  },
};

for (const [name, refuse] of Object.entries(refusals)) {
  test(name + ": the game still plays and keeps the values for the visit", async () => {
    const context = await phoneContext(browser, phones.small);
    await context.addInitScript(refuse);
    const page = await context.newPage();
    const seen = warnings(page);
    const errors = await openGame(page, url);
    let d = await effectsOff(page);
    assert.equal(d.settings.music, false, "the switch was not kept for the visit");
    await run(page, "set-int RMB 12\n");
    d = await dump(page);
    assert.equal(d.settings.RMB, 12);
    await playsOn(page);
    assert.equal(seen.length, 1, "said " + seen.length + " times that settings are kept for the visit");
    assert.deepEqual(errors, []);
    if (name === "storage full") {
      // What was stored before is still there, untouched.
      const kept = await page.evaluate(() => [localStorage.getItem("sweetlink:guan2"), localStorage.getItem("sweetlink:RMB")]);
      assert.deepEqual(kept, ["bool:true", "int:7"]);
      assert.equal((await dump(page)).settings.guan2, true);
    }
    await context.close();
  });
}

test("stored values that do not parse are read as absent and left alone", async () => {
  const context = await phoneContext(browser, phones.small);
  await context.addInitScript(() => {
    if (sessionStorage.seeded) return;
    sessionStorage.seeded = "1";
    const bad = { "sweetlink:music": "bool:maybe", "sweetlink:RMB": "int:1.5", "sweetlink:guanNow": "7", "other:key": "int:3" };
    for (const [k, v] of Object.entries(bad)) localStorage.setItem(k, v);
  });
  const page = await context.newPage();
  const errors = await openGame(page, url);
  const d = await until(page, "the title", (d) => d.time > 0.5);
  for (const key of ["music", "RMB", "guanNow", "key"]) assert.ok(!(key in d.settings), key + " was read from a bad value");
  // The effects switch shows its default (on).
  assert.ok(byImage(d.tree, "images/insert/musicon.png"));
  assert.equal(await page.evaluate(() => localStorage.getItem("other:key")), "int:3");
  assert.deepEqual(errors, []);
  await context.close();
});

test("window.sweetlink.run: a bad line fails at once and runs nothing of its text", async () => {
  const context = await phoneContext(browser, phones.small);
  const page = await context.newPage();
  await openGame(page, url);
  const bad = await page.evaluate(() => window.sweetlink.run("set-int RMB 5\nfly 1 2\n").then(() => "ran", (e) => e.message));
  assert.match(bad, /^script:2: unknown command 'fly'/);
  let d = await dump(page);
  assert.ok(!("RMB" in d.settings), "a line before the bad one ran");
  // The runner goes on with the next text; waits last their game time.
  const t0 = d.time;
  await run(page, "set-int RMB 5\nwait 0.5\n");
  d = await dump(page);
  assert.equal(d.settings.RMB, 5);
  assert.ok(d.time - t0 >= 0.5, "the wait did not last its game time: " + (d.time - t0));
  await context.close();
});

// A store that fills up in the middle of the big gift pack (its flag and five
// counts): the next start finds the whole gift or none of it, and what the
// visit kept is stored whole once there is room again.
test("a gift that does not fit is stored whole or not at all, and whole once there is room", async () => {
  const context = await phoneContext(browser, phones.small);
  await context.addInitScript(() => {
    const real = Storage.prototype.setItem;
    window.storeRoom = Infinity;  // game keys the store takes before it is full
    Storage.prototype.setItem = function (k, v) {
      if (String(k).startsWith("sweetlink:") && window.storeRoom-- <= 0) throw new DOMException("quota exceeded", "QuotaExceededError");
      return real.call(this, k, v);
    };
  });
  const before = { BigActivity: 0, RMB: 1000, ZhaDan: 50 }, after = { BigActivity: 1, RMB: 1200, ZhaDan: 60 };
  const page = await context.newPage();
  const cases = [
    { room: 0, roomAgain: false, next: before },  // nothing fitted, and the visit ends
    { room: 0, roomAgain: true, next: after },    // nothing fitted, then the game went to the background with room
    { room: 2, roomAgain: false, next: after },   // the full store cut the change in its middle
  ];
  for (const c of cases) {
    await openGame(page, url);
    await run(page, "set-int RMB 1000\nset-int ZhaDan 50\nset-int BigActivity 0\nset-int ShiJian 0\nwait 0\n");
    await page.evaluate((room) => { window.storeRoom = room; }, c.room);
    await run(page, "play-level 2\nwait 0.5\n");
    let d = await dump(page);
    assert.equal(d.settings.RMB, 1200, "the visit shows the gift");
    if (c.roomAgain) {
      await page.evaluate(() => { window.storeRoom = Infinity; });
      await run(page, "background\nforeground\n");
    }
    await page.reload();
    await page.waitForFunction(() => window.sweetlink && window.sweetlink.dump && document.getElementById("loader").classList.contains("done"));
    d = await dump(page);
    const seen = { BigActivity: d.settings.BigActivity, RMB: d.settings.RMB, ZhaDan: d.settings.ZhaDan };
    assert.deepEqual(seen, c.next, JSON.stringify(c));
    assert.equal(d.settings.ShiJian, c.next === after ? 5 : 0);
    assert.equal(await page.evaluate(() => localStorage.getItem("sweetlink:~journal")), null, "the journal was left");
  }
  await context.close();
});
