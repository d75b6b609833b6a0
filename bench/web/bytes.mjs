// Bytes on the wire by screen density: a first visit (nothing cached, no
// service worker yet) on a 3x phone (390 x 844 points at device pixel ratio
// 3) and on a 1x one (480 x 800 at ratio 1), counting what the server sends
// before the first frame and for the whole game (the page and its service
// worker, until quiet), and which picture files went out. Pictures are
// fetched only at the screen's density and in the page's language.
//   node bench/web/bytes.mjs [--runs N] [--json FILE]
// run.mjs prints the same figures with its own.
import { writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import { launch, phoneContext, serve, siteDir } from "../../tests/web/support.mjs";

export const densityPhones = [
  { name: "390x844 ratio 3", width: 390, height: 844, dpr: 3 },
  { name: "480x800 ratio 1", width: 480, height: 800, dpr: 1 },
];

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor((s.length - 1) / 2)]; };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One first visit: bytes before the first frame, bytes in all, and the
// picture files sent by their density folder ("1x", "2x", "3x") and kind.
async function visit(browser, url, phone, sent) {
  const context = await phoneContext(browser, phone);
  const page = await context.newPage();
  sent.bytes = 0;
  sent.files = [];
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName("sweetlink-first-frame").length > 0, null,
    { timeout: 120000, polling: 5 });
  const first = sent.bytes;
  await page.waitForFunction(() => window.sweetlink.timings.everything && navigator.serviceWorker.controller, null,
    { timeout: 120000 });
  let last = -1;
  while (last !== sent.bytes) {
    last = sent.bytes;
    await sleep(1000);
  }
  const pictures = {};
  for (const [path, n] of sent.files) {
    const m = /^\/assets\/(?:lang\/[^/]+\/)?(?:([23]x)\/)?images\/.*\.(png|webp)$/.exec(path);
    if (!m) continue;
    const key = (m[1] || "1x") + " " + m[2];
    pictures[key] = (pictures[key] || 0) + n;
  }
  await context.close();
  return { first, whole: sent.bytes, pictures };
}

export async function densityBytes(browser, runs = 1) {
  const sent = { bytes: 0, files: [] };
  const server = await serve(siteDir(), 0, "127.0.0.1", {
    onSent: (n, path) => { sent.bytes += n; sent.files.push([path, n]); },
  });
  const url = "http://127.0.0.1:" + server.address().port + "/?lang=en";
  const out = {};
  try {
    for (const phone of densityPhones) {
      const r = [];
      for (let i = 0; i < runs; ++i) r.push(await visit(browser, url, phone, sent));
      out[phone.name] = {
        firstFrame: median(r.map((x) => x.first)),
        wholeGame: median(r.map((x) => x.whole)),
        pictures: r[r.length - 1].pictures,
      };
    }
  } finally {
    server.close();
  }
  return out;
}

export function printDensityBytes(out) {
  const kb = (n) => (n / 1024).toFixed(0) + " KiB";
  for (const [name, r] of Object.entries(out)) {
    const pics = Object.entries(r.pictures).map(([k, n]) => k + " " + kb(n)).join(", ");
    console.log("  " + name.padEnd(16) + " before the first frame " + kb(r.firstFrame) + ", whole game " +
      kb(r.wholeGame) + " (pictures: " + (pics || "none") + ")");
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  const opt = (name, dflt) => { const i = args.indexOf(name); return i >= 0 && i + 1 < args.length ? args[i + 1] : dflt; };
  const browser = await launch();
  const out = await densityBytes(browser, Math.max(1, Number(opt("--runs", "1"))));
  await browser.close();
  console.log("bytes on the wire by density (headless Chromium on 127.0.0.1, English, first visit)");
  printDensityBytes(out);
  const json = opt("--json", "");
  if (json) writeFileSync(json, JSON.stringify(out, null, 2) + "\n");
}
