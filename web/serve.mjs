// A plain static file server for the site on 127.0.0.1, as any web host
// would serve it: gzip for text and code when the browser accepts it, and
// every answer revalidated with its ETag (the service worker does the caching).
//
//   node serve.mjs DIR [PORT]     (PORT 0 picks a free one)
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { gzipSync } from "node:zlib";
import { pathToFileURL } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".wasm": "application/wasm",
  ".png": "image/png", ".webp": "image/webp", ".mp3": "audio/mpeg", ".css": "text/css", ".txt": "text/plain; charset=utf-8",
};
const compressible = new Set([".html", ".js", ".mjs", ".json", ".webmanifest", ".wasm", ".css", ".txt"]);

// onSent(bytes, path), when given, hears each answer's body size (for the
// benchmark's bytes on the wire). before(req, res, url), when given, sees
// each request first and may answer it itself (true, or a promise of it):
// the browser tests use it to play the network's faults. dir may be a
// function giving the folder at each request (a host deploying a new build).
export function serve(dir, port = 0, host = "127.0.0.1", { onSent, before } = {}) {
  const folder = typeof dir === "function" ? () => resolve(dir()) : ((d) => () => d)(resolve(dir));
  const gz = new Map();  // path -> [mtime, gzipped]
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, "http://x");
      if (before && (await before(req, res, url))) return;
      const root = folder();
      let path = normalize(join(root, decodeURIComponent(url.pathname)));
      if (path !== root && !path.startsWith(root + sep)) throw Object.assign(new Error("outside"), { code: "ENOENT" });
      let st = await stat(path);
      if (st.isDirectory()) path = join(path, "index.html"), (st = await stat(path));
      const ext = extname(path);
      // Revalidation as hosts do it: an unchanged file answers 304.
      const etag = 'W/"' + st.size.toString(16) + "-" + Math.floor(st.mtimeMs).toString(16) + '"';
      const headers = { "Content-Type": types[ext] || "application/octet-stream", "Cache-Control": "no-cache", ETag: etag };
      if (req.headers["if-none-match"] === etag) {
        res.writeHead(304, headers);
        res.end();
        if (onSent) onSent(0, url.pathname);
        return;
      }
      let body = await readFile(path);
      if (compressible.has(ext) && /\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
        const hit = gz.get(path);
        if (hit && hit[0] === st.mtimeMs) body = hit[1];
        else gz.set(path, [st.mtimeMs, (body = gzipSync(body, { level: 9 }))]);
        headers["Content-Encoding"] = "gzip";
        headers["Vary"] = "Accept-Encoding";
      }
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
      if (onSent) onSent(req.method === "HEAD" ? 0 : body.length, url.pathname);
    } catch (err) {
      res.writeHead(err.code === "ENOENT" || err.code === "ENOTDIR" ? 404 : 500, { "Content-Type": "text/plain" });
      res.end(err.code === "ENOENT" ? "not found\n" : "error\n");
    }
  });
  return new Promise((res, rej) => {
    server.once("error", rej);
    server.listen(port, host, () => res(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port = "8080"] = process.argv.slice(2);
  if (!dir) {
    console.error("serve: usage: node serve.mjs DIR [PORT]");
    process.exit(2);
  }
  serve(dir, Number(port)).then((s) => {
    console.log("http://127.0.0.1:" + s.address().port + "/");
  }, (err) => {
    console.error("serve: cannot listen on 127.0.0.1:" + port + ": " + err.message);
    process.exit(1);
  });
}
