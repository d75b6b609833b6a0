// Lighthouse's judgement of the served page, as an outside judge: its four
// scores (performance, accessibility, best practices, SEO) for the mobile
// form factor (a phone's screen, its 4x slower CPU and slow network,
// simulated), with Debian's Chromium drawing WebGL in software. Prints
// each score's median and range over the runs, the performance figures
// behind it, and every audit that did not pass.
// Needs the web build (scripts/web --build-only) and this folder's npm
// packages (npm ci here: Lighthouse 12.2.3, pinned in package-lock.json).
//   node bench/web/lighthouse.mjs [--runs N] [--json FILE]
import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { chromiumPath, serve, siteDir } from "../../tests/web/support.mjs";

const args = process.argv.slice(2);
const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 && i + 1 < args.length ? args[i + 1] : dflt; };
if (args.includes("--help")) {
  console.log("usage: node bench/web/lighthouse.mjs [--runs N] [--json FILE]");
  process.exit(0);
}
const runs = Math.max(1, Number(opt("--runs", "3")));
let lighthouse, launcher;
try {
  lighthouse = (await import("lighthouse")).default;
  launcher = createRequire(import.meta.url)("chrome-launcher");
} catch {
  console.error("lighthouse: its packages are missing (cd bench/web && npm ci)");
  process.exit(2);
}

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };
const server = await serve(siteDir(), 0);
const url = "http://127.0.0.1:" + server.address().port + "/?lang=en";
const categories = ["performance", "accessibility", "best-practices", "seo"];
const figures = ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "interactive", "speed-index",
  "cumulative-layout-shift", "max-potential-fid"];
const results = [];
try {
  for (let i = 0; i < runs; ++i) {
    // A fresh browser each run: nothing cached, no service worker yet.
    const chrome = await launcher.launch({ chromePath: chromiumPath(), chromeFlags: ["--headless=new", "--no-sandbox", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--mute-audio"] });
    try {
      const { lhr } = await lighthouse(url, { port: chrome.port, output: "json", logLevel: "error", onlyCategories: categories });
      results.push(lhr);
    } finally {
      await chrome.kill();
    }
  }
} finally {
  server.close();
}

const out = { runs, scores: {}, figures: {}, notPassed: {} };
console.log("Lighthouse " + results[0].lighthouseVersion + ", mobile, " + runs + " runs, " + results[0].environment.hostUserAgent.match(/Chrome\/[\d.]+/)[0]);
for (const c of categories) {
  const s = results.map((r) => Math.round(r.categories[c].score * 100));
  out.scores[c] = { median: median(s), min: Math.min(...s), max: Math.max(...s) };
  console.log("  " + c.padEnd(16) + String(median(s)).padStart(4) + "   (" + Math.min(...s) + " to " + Math.max(...s) + ")");
}
for (const f of figures) {
  const v = results.map((r) => r.audits[f].numericValue);
  out.figures[f] = { median: median(v), min: Math.min(...v), max: Math.max(...v) };
  const unit = f === "cumulative-layout-shift" ? "" : " ms";
  const fmt = (x) => (unit ? x.toFixed(0) : x.toFixed(3));
  console.log("  " + f.padEnd(26) + fmt(median(v)).padStart(7) + unit + "   (" + fmt(Math.min(...v)) + " to " + fmt(Math.max(...v)) + ")");
}
// Audits that did not pass in some run, with the categories they count in.
for (const r of results)
  for (const c of categories)
    for (const ref of r.categories[c].auditRefs) {
      const a = r.audits[ref.id];
      if (ref.weight === 0 && c !== "performance") continue;
      if (a.score === null || a.score >= 0.9 || a.scoreDisplayMode === "informative" || a.scoreDisplayMode === "notApplicable") continue;
      const k = c + ": " + ref.id;
      out.notPassed[k] = out.notPassed[k] || { title: a.title, scores: [], display: a.displayValue || "" };
      out.notPassed[k].scores.push(a.score);
    }
const np = Object.entries(out.notPassed);
console.log(np.length ? "  audits not passed:" : "  every audit passed");
for (const [k, v] of np) console.log("    " + k + " (" + v.title + ") score " + v.scores.join(", ") + (v.display ? ", " + v.display : ""));
const json = opt("--json", "");
if (json) writeFileSync(json, JSON.stringify(out, null, 2) + "\n");
