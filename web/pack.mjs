// Packs the site: the page (page/), app.js and app.wasm, and the generated
// asset folder, into one folder of static files. Writes files.json (every
// file with its size, content hash and, for images, pixel size), the web
// app manifest with the generated icons, and stamps the build's version (a
// hash of all the content) into the page and the service worker, and the
// list's own hash into the worker. Every
// PNG is shrunk losslessly with optipng, and its decoded pixels are checked
// against the generator's before the site is written; each picture of the
// game gets a WebP beside it where that is smaller (see webp.mjs).
//
// The language rule the build made from engine/languages.txt (--languages)
// goes into the page and the service worker where they say /*__LANGUAGES__*/.
//
//   node pack.mjs --app DIR --assets DIR --page DIR --languages FILE --out DIR [--note TEXT] [--webp-cache DIR]
//
// --webp-cache keeps each picture's WebP by its PNG's content, so that a
// pack after a change of code alone takes seconds.
import { execFile } from "node:child_process";
import { createHash } from "node:crypto";
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { join, relative } from "node:path";
import { promisify } from "node:util";
import { reportWebp, webpBeside } from "./webp.mjs";

const args = {};
for (let i = 2; i < process.argv.length; i += 2) {
  const k = process.argv[i];
  if (!k.startsWith("--") || i + 1 >= process.argv.length) {
    console.error("pack: usage: node pack.mjs --app DIR --assets DIR --page DIR --languages FILE --out DIR [--note TEXT] [--webp-cache DIR]");
    process.exit(2);
  }
  args[k.slice(2)] = process.argv[i + 1];
}
for (const k of ["app", "assets", "page", "languages", "out"]) {
  if (!args[k]) {
    console.error("pack: --" + k + " is missing");
    process.exit(2);
  }
}

const walk = (dir) => readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
  e.isDirectory() ? walk(join(dir, e.name)) : [join(dir, e.name)]);
const hash = (data) => createHash("sha256").update(data).digest("hex").slice(0, 16);

const out = args.out;
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
// The icon sizes the manifest offers (phones ask for 48 to 512); the
// smaller ones are the desktop's.
const iconSizes = new Set([48, 64, 128, 192, 256, 512]);
const isIcon = (src) => /[\\/]icons[\\/]sweetlink-\d+\.png$/.test(src);
const iconSize = (src) => Number(/sweetlink-(\d+)\.png$/.exec(src)[1]);
// The asset folder whole (the review sheet and the desktop's icons aside),
// the code, the page.
cpSync(args.assets, join(out, "assets"), {
  recursive: true,
  filter: (src) => !src.endsWith("contact-sheet.png") && (!isIcon(src) || iconSizes.has(iconSize(src))),
});
for (const f of ["app.js", "app.wasm"]) cpSync(join(args.app, f), join(out, f));
const templates = ["index.html", "sw.js"];
const notCopied = [...templates, "first-scene.txt"];
// The first scene's images, for the page to fetch early.
const first = readFileSync(join(args.page, "first-scene.txt"), "utf8").split("\n").map((l) => l.trim())
  .filter((l) => l && !l.startsWith("#"));
for (const f of readdirSync(args.page)) if (!notCopied.includes(f)) cpSync(join(args.page, f), join(out, f));

// Every picture shrunk without loss: optipng rewrites the file (filters,
// compression, smaller colour types, no extra chunks), then both the
// generator's file and the shrunk one are decoded to 16-bit RGBA and must
// be byte-identical, or the pack fails.
const run = promisify(execFile);
const pool = async (items, n, work) => {
  let next = 0;
  await Promise.all(Array.from({ length: Math.min(n, items.length) }, async () => {
    while (next < items.length) await work(items[next++]);
  }));
};
const rgba = async (file) => (await run("convert", [file, "-depth", "16", "rgba:-"],
  { encoding: "buffer", maxBuffer: 1 << 30 })).stdout;
const pngs = walk(join(out, "assets")).filter((p) => p.endsWith(".png"));
// The game's pictures get a WebP beside them where it is smaller (web/webp.mjs).
const webps = [];
try {
  await pool(pngs, Math.min(8, availableParallelism()), async (p) => {
    const original = join(args.assets, relative(join(out, "assets"), p));
    // The 2x and 3x PNGs are only for browsers without WebP: shrinking
    // them too would take most of the pack's time.
    if (!/[\\/][23]x[\\/]/.test(relative(out, p))) {
      await run("optipng", ["-quiet", "-o2", "-strip", "all", p]);
      const [a, b] = await Promise.all([rgba(original), rgba(p)]);
      if (!a.equals(b)) throw new Error(relative(out, p) + ": optipng changed its pixels");
    }
    if (!/[\\/]icons[\\/]/.test(relative(out, p))) webps.push(await webpBeside(p, args["webp-cache"] || ""));
  });
  // What each picture became, beside the site (not part of it), for review.
  writeFileSync(out.replace(/[\\/]+$/, "") + "-webp.json", JSON.stringify(reportWebp(webps, out), null, 1) + "\n");
} catch (err) {
  const missing = err.code === "ENOENT" ? " (" + err.path + " is missing: scripts/deps installs it)" : "";
  console.error("pack: " + (err.message.split("\n")[0]) + missing);
  process.exit(1);
}

// The manifest, with the icons the asset generator made.
const iconDir = join(out, "assets", "icons");
let icons = [];
try {
  icons = readdirSync(iconDir)
    .map((f) => /^sweetlink-(\d+)\.png$/.exec(f))
    .filter(Boolean)
    .map((m) => Number(m[1]))
    .filter((n) => iconSizes.has(n))
    .sort((a, b) => a - b)
    .map((n) => ({ src: "assets/icons/sweetlink-" + n + ".png", sizes: n + "x" + n, type: "image/png", purpose: "any" }));
  // Full-bleed forms for phones that cut icons to their own shape.
  icons.push(...readdirSync(iconDir).map((f) => /^maskable-(\d+)\.png$/.exec(f)).filter(Boolean)
    .map((m) => Number(m[1])).sort((a, b) => a - b)
    .map((n) => ({ src: "assets/icons/maskable-" + n + ".png", sizes: n + "x" + n, type: "image/png", purpose: "maskable" })));
} catch {
  console.error("pack: warning: no icons in " + iconDir);
}
writeFileSync(join(out, "manifest.webmanifest"), JSON.stringify({
  name: "Sweet Link",
  short_name: "Sweet Link",
  description: "Link candies of one colour before the clock runs out.",
  start_url: "./",
  scope: "./",
  display: "fullscreen",
  orientation: "portrait",
  background_color: "#f8a5c2",
  theme_color: "#f06292",
  icons,
}, null, 2) + "\n");

const pngSize = (data) => data.length >= 24 && data.readUInt32BE(0) === 0x89504e47
  ? { width: data.readUInt32BE(16), height: data.readUInt32BE(20) } : null;
const entry = (path, data) => {
  const e = { path, bytes: data.length, hash: hash(data) };
  if (path.endsWith(".png")) Object.assign(e, pngSize(data) || {});
  return e;
};
let files = walk(out).map((p) => relative(out, p).split("\\").join("/")).sort()
  .map((p) => entry(p, readFileSync(join(out, p))));
const languages = readFileSync(args.languages, "utf8").trim();
const templateText = Object.fromEntries(templates.map((t) =>
  [t, readFileSync(join(args.page, t), "utf8").split("/*__LANGUAGES__*/").join(languages)]));
const version = hash(JSON.stringify({ files, templates: templateText, first, note: args.note || "" }));
const stamp = (t, more = {}) => Object.entries({ __VERSION__: version, ...more })
  .reduce((text, [k, v]) => text.split(k).join(v), templateText[t]);
writeFileSync(join(out, "index.html"), stamp("index.html"));
files.push(entry("index.html", readFileSync(join(out, "index.html"))));
files.sort((a, b) => (a.path < b.path ? -1 : 1));
// The engine's list of its pictures (sizes in points, densities,
// languages), which the page hands it before the game starts.
let pictures = "";
try {
  pictures = readFileSync(join(out, "assets", "pictures.list"), "utf8");
} catch {
  console.error("pack: warning: the asset folder has no pictures.list");
}
// The list's own hash goes into the worker, which checks the list with it.
const listText = JSON.stringify({ version, note: args.note || "", first, pictures, files }, null, 1) + "\n";
writeFileSync(join(out, "files.json"), listText);
writeFileSync(join(out, "sw.js"), stamp("sw.js", { __LIST_HASH__: hash(listText) }));
const total = files.reduce((n, f) => n + f.bytes, 0);
console.log("pack: " + out + ": " + files.length + " files, " + (total / 1048576).toFixed(2) + " MiB, version " + version);
