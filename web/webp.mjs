// The site's pictures as WebP, beside their PNGs (browsers without WebP
// take those): lossless wherever that is smaller than the PNG, pixel for
// pixel; lossy only where the eye cannot tell, which is taken to be a peak
// signal-to-noise ratio of at least 40 dB against the picture itself at its
// own size (the size a screen of its density shows it at, or smaller), and
// only where that is smaller still. No WebP is written where neither is
// smaller than the PNG. Needs Debian's webp (cwebp, dwebp) and ImageMagick.
import { execFile } from "node:child_process";
import { createHash } from "node:crypto";
import { copyFileSync, existsSync, mkdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

// The lossy qualities tried: the lowest whose picture keeps 40 dB is taken.
export const kQualities = [90, 80, 70, 60];
export const kMinPsnr = 40;

// RGBA bytes of a WebP, 8 bits a channel, decoded by dwebp (as a PAM).
async function decodeWebp(file) {
  const pam = (await run("dwebp", ["-quiet", "-pam", file, "-o", "-"], { encoding: "buffer", maxBuffer: 1 << 30 })).stdout;
  const end = pam.indexOf("ENDHDR\n");
  if (end < 0 || !/TUPLTYPE RGB_ALPHA/.test(pam.subarray(0, end).toString())) throw new Error(file + ": dwebp gave no RGBA");
  return pam.subarray(end + 7);
}

// PSNR of b against a, over premultiplied colour and alpha (what shows
// when the picture is drawn over anything).
export function psnr(a, b) {
  if (a.length !== b.length) return 0;
  let sum = 0;
  for (let i = 0; i < a.length; i += 4) {
    const aa = a[i + 3], ba = b[i + 3];
    for (let c = 0; c < 3; ++c) {
      const d = (a[i + c] * aa - b[i + c] * ba) / 255;
      sum += d * d;
    }
    sum += (aa - ba) * (aa - ba);
  }
  const mse = sum / a.length;
  return mse === 0 ? Infinity : 10 * Math.log10((255 * 255) / mse);
}

// The encoder's settings (a cached result stands only for the same ones):
// lossless effort 6 of 9 (8 and 9 take half as long again for 3 % less),
// the lossy one's alpha kept exact.
const kLossless = ["-lossless", "-z", "6", "-exact"];
const kLossy = ["-m", "4", "-alpha_q", "100", "-exact"];
const kSettings = JSON.stringify({ kLossless, kLossy, kQualities, kMinPsnr });

// Writes file.webp beside file.png where it is worth it; what was done.
// With a cache folder, a picture already encoded (the same PNG bytes, the
// same settings) is taken from there: the pack runs on every build of the
// code, the pictures change seldom.
export async function webpBeside(png, cache = "") {
  const key = cache && join(cache, createHash("sha256").update(kSettings).update(readFileSync(png)).digest("hex").slice(0, 32));
  if (key && existsSync(key + ".json")) {
    const done = JSON.parse(readFileSync(key + ".json", "utf8"));
    if (done.kind !== "png") copyFileSync(key + ".webp", png.slice(0, -4) + ".webp");
    return { ...done, png };
  }
  const result = await encode(png);
  if (key) {
    mkdirSync(cache, { recursive: true });
    if (result.kind !== "png") copyFileSync(png.slice(0, -4) + ".webp", key + ".webp");
    writeFileSync(key + ".json", JSON.stringify({ ...result, png: undefined }));
  }
  return result;
}

async function encode(png) {
  const base = png.slice(0, -4), lossless = base + ".lossless.webp", out = base + ".webp";
  const size = (f) => statSync(f).size;
  await run("cwebp", ["-quiet", ...kLossless, "-metadata", "none", png, "-o", lossless]);
  // The lossy ones against the lossless one, which is the picture pixel for pixel.
  const exact = await decodeWebp(lossless);
  const lossy = async (q) => {
    const file = base + ".q" + q + ".webp";
    await run("cwebp", ["-quiet", "-q", String(q), ...kLossy, "-metadata", "none", png, "-o", file]);
    return { q, file, bytes: size(file), psnr: psnr(exact, await decodeWebp(file)) };
  };
  // From the middle quality down while the picture holds, else up.
  const tried = [];
  let i = kQualities.indexOf(80);
  tried.push(await lossy(kQualities[i]));
  const step = tried[0].psnr >= kMinPsnr ? 1 : -1;
  for (i += step; i >= 0 && i < kQualities.length; i += step) {
    const t = await lossy(kQualities[i]);
    tried.push(t);
    if ((step > 0) !== (t.psnr >= kMinPsnr)) break;
  }
  const best = tried.filter((t) => t.psnr >= kMinPsnr).sort((a, b) => a.bytes - b.bytes)[0];
  const bytes = { png: size(png), lossless: size(lossless), lossy: best ? best.bytes : Infinity };
  let kind = "png";
  if (best && bytes.lossy < Math.min(bytes.png, bytes.lossless)) kind = "lossy";
  else if (bytes.lossless < bytes.png) kind = "lossless";
  if (kind === "lossy") renameSync(best.file, out);
  if (kind === "lossless") renameSync(lossless, out);
  for (const f of [lossless, ...tried.map((t) => t.file)]) rmSync(f, { force: true });  // those not kept
  return { png, kind, psnr: best ? best.psnr : 0, quality: best ? best.q : 0, bytes };
}

// One line of figures for the pack's output: how many of each kind, the
// bytes saved, the lossy ones with their PSNR.
export function reportWebp(results, root) {
  const count = { png: 0, lossless: 0, lossy: 0 };
  let png = 0, shipped = 0;
  for (const r of results) {
    count[r.kind]++;
    png += r.bytes.png;
    shipped += r.kind === "png" ? r.bytes.png : r.bytes[r.kind];
  }
  const worst = results.filter((r) => r.kind === "lossy").reduce((m, r) => Math.min(m, r.psnr), Infinity);
  console.log("pack: WebP: " + count.lossless + " lossless, " + count.lossy + " lossy (PSNR " +
    (Number.isFinite(worst) ? worst.toFixed(1) : "-") + " dB at worst), " + count.png + " kept as PNG; " +
    (png / 1048576).toFixed(2) + " MiB of PNG as " + (shipped / 1048576).toFixed(2) + " MiB");
  return { count, png, shipped, lossy: results.filter((r) => r.kind === "lossy").map((r) => ({
    file: r.png.slice(root.length + 1), quality: r.quality, psnr: Number(r.psnr.toFixed(2)), png: r.bytes.png,
    webp: r.bytes.lossy })) };
}
