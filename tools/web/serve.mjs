// A static host of the browser build's site: node tools/web/serve.mjs SITE_DIR [HOST] [PORT].
// Serves only files inside SITE_DIR, with the types a browser wants for wasm and the manifest.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const site = path.resolve(process.argv[2] || "build-web/site");
const host = process.argv[3] || "127.0.0.1";
const port = Number(process.argv[4] || 8080);
const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".png": "image/png",
                ".webmanifest": "application/manifest+json" };

const server = http.createServer((req, res) => {
  let name;
  try { name = decodeURIComponent(new URL(req.url, "http://x").pathname); } catch { name = ""; }
  const file = path.join(site, path.normalize(name === "/" ? "/index.html" : name));
  if (!file.startsWith(site + path.sep)) { res.writeHead(403); res.end(); return; }
  fs.readFile(file, (err, body) => {
    if (err) { res.writeHead(404); res.end("not found"); return; }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Content-Length": body.length, "Cache-Control": "no-cache" });
    res.end(body);
  });
});
server.on("error", (e) => { console.error(`serve: ${e.message}`); process.exit(1); });
server.listen(port, host, () => {
  const url = `http://${host === "0.0.0.0" ? "127.0.0.1" : host}:${port}/`;
  console.log(`Round Rush in the browser: ${url}  (Ctrl+C stops)`);
  const lan = Object.values(os.networkInterfaces()).flat().filter((a) => a && a.family === "IPv4" && !a.internal);
  if (host === "0.0.0.0") {
    for (const a of lan) console.log(`  from a phone on the same network: http://${a.address}:${port}/`);
    console.log("  (over plain http from another device the game plays, but a browser allows the offline\n" +
                "   service worker only on https or localhost)");
  } else {
    console.log("From a phone on the same network: ./play.sh --web --lan serves on every address and prints\n" +
                "them; or, for an Android phone on USB, `adb reverse tcp:" + port + " tcp:" + port + "` and open the\n" +
                "address above on the phone (as localhost it also works offline).");
  }
});
