// Navigation to the first drawn frame of the web game in each browser
// engine phones use (Chromium, Firefox ESR, WebKitGTK; see
// tests/web/engines.mjs), first visits on a fresh origin each (nothing
// cached, no service worker), the engines taken in turn run after run so
// that a loaded machine weighs on all of them alike. Prints each engine's
// median with its range. Firefox and WebKit need an X display:
//   tests/support/with-xvfb 1024x1024x24 node bench/web/engines.mjs [--runs N] [--json FILE]
import { writeFileSync } from "node:fs";
import { engineNames, startEngine } from "../../tests/web/engines.mjs";
import { testServer } from "../../tests/web/support.mjs";

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 && i + 1 < args.length ? args[i + 1] : dflt; };
const runs = Math.max(1, Number(opt("--runs", "7")));
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };

const engines = [];
for (const name of engineNames) engines.push(await startEngine(name));
const times = Object.fromEntries(engineNames.map((n) => [n, []]));
try {
  for (let i = 0; i < runs; ++i)
    for (const engine of engines) {
      const site = await testServer();
      const page = await engine.open();
      try {
        await page.goto(site.url("en"));
        times[engine.name].push(await page.waitFor(() => {
          const m = performance.getEntriesByName("sweetlink-first-frame")[0];
          return m && m.startTime;
        }, null, 60000, "the first frame"));
      } finally {
        await page.close();
        await site.close();
      }
    }
} finally {
  for (const e of engines) await e.close();
}
console.log("navigation to the first frame, first visits, " + runs + " interleaved runs");
const out = {};
for (const [name, t] of Object.entries(times)) {
  out[name] = { median: median(t), min: Math.min(...t), max: Math.max(...t), runs: t };
  console.log("  " + name.padEnd(9) + median(t).toFixed(0).padStart(6) + " ms   (" + Math.min(...t).toFixed(0) + " to " + Math.max(...t).toFixed(0) + ")");
}
const json = opt("--json", "");
if (json) writeFileSync(json, JSON.stringify(out, null, 2) + "\n");
