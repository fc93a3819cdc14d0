// Figures of the browser build in headless Chromium (not a test: it prints, it asserts nothing):
//   - page load to the first drawn menu frame, over fresh loads (no cache, no service worker);
//   - frame times of the autopilot playing the tutorial (its one match from the main menu, back
//     to the menu) drawn as fast as the browser can (vsync and the frame rate limit off), from the
//     game's own --stats lines: the mean (wall time over frames, stalls and all) and the per-second
//     medians; with NATIVE (the desktop build's round-rush) the same run on SDL's offscreen driver
//     beside it, and the ratio of the means;
//   - the heap in use over a long autopilot run in the page, sampled every 10 s.
//
//   node --experimental-websocket tools/web/bench.mjs SITE_DIR [HEAP_SECONDS [NATIVE]]
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const site = path.resolve(process.argv[2] || "build-web/site");
const heapSeconds = Number(process.argv[3] || 300);
const native = process.argv[4] && path.resolve(process.argv[4]);
const kRun = "--autopilot --seconds 120 --fast --stats";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = http.createServer((req, res) => {
  const name = new URL(req.url, "http://x").pathname;
  const file = path.join(site, path.normalize(name === "/" ? "/index.html" : name));
  fs.readFile(file, (err, body) => {
    if (err || !file.startsWith(site)) { res.writeHead(404); res.end(); return; }
    const type = { ".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html" }[path.extname(file)];
    res.writeHead(200, { "Content-Type": type || "application/octet-stream", "Cache-Control": "no-store" });
    res.end(body);
  });
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const base = `http://127.0.0.1:${server.address().port}/`;

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "rr-bench-"));
const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
              "--disable-gpu-vsync", "--disable-frame-rate-limit", "--remote-debugging-port=0",
              `--user-data-dir=${profile}`, "--window-size=540,960", "about:blank"];
if (process.geteuid() === 0) args.unshift("--no-sandbox");
const chrome = spawn("chromium", args, { stdio: ["ignore", "ignore", "pipe"] });
let err = "";
const wsUrl = await new Promise((r) => chrome.stderr.on("data", (d) => {
  err += d; const m = /DevTools listening on (ws:\/\/\S+)/.exec(err); if (m) r(m[1]);
}));
const port = new URL(wsUrl).port;
const page = (await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()).find((t) => t.type === "page");
const ws = new WebSocket(page.webSocketDebuggerUrl);
await new Promise((r) => (ws.onopen = r));
let next = 0;
const waiting = new Map();
const lines = [];
ws.onmessage = (m) => {
  const x = JSON.parse(m.data);
  if (x.id && waiting.has(x.id)) { waiting.get(x.id)(x.result); waiting.delete(x.id); }
  else if (x.method === "Runtime.consoleAPICalled") lines.push(x.params.args.map((a) => a.value).join(" "));
};
const send = (method, params = {}) => new Promise((r) => { const id = ++next; waiting.set(id, r); ws.send(JSON.stringify({ id, method, params })); });
const evaluate = async (expression) => (await send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true })).result?.value;
await send("Runtime.enable");
await send("Network.enable");
await send("Network.setCacheDisabled", { cacheDisabled: true });
await send("Emulation.setDeviceMetricsOverride", { width: 540, height: 960, deviceScaleFactor: 1, mobile: true });
const open = async (query) => {
  lines.length = 0;
  await evaluate("localStorage.clear()");
  await send("Page.navigate", { url: base + "?sw=0&fullscreen=0" + query });
  for (let i = 0; i < 900 && !(await evaluate("window.rrFirstFrame")); ++i) await sleep(100);
};
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// 1. Page load to the first drawn frame.
const loads = [];
for (let i = 0; i < 5; ++i) { await open(""); loads.push(await evaluate("window.rrFirstFrame")); }
console.log(`page load to the first drawn menu frame: median ${median(loads).toFixed(0)} ms (${loads.map((v) => v.toFixed(0)).join(", ")})`);

// 2. Frame times, as fast as the browser draws.
/// The --stats lines of a run: frames, seconds and the median and p99 frame of each second.
const statsOf = (text) => text.map((l) => {
  const m = /stats: (\d+) frames in ([\d.]+) s, frame ([\d.]+) ms median, ([\d.]+) ms p99, ([\d.]+) draw calls/.exec(l);
  return m && { frames: +m[1], seconds: +m[2], median: +m[3], p99: +m[4], draws: +m[5] };
}).filter(Boolean);
/// Mean frame (wall time over frames), the median of the per-second medians (a second counted
/// once per frame in it), the worst second's p99.
const frameFigures = (stats) => {
  const frames = stats.reduce((n, s) => n + s.frames, 0), seconds = stats.reduce((n, s) => n + s.seconds, 0);
  return { frames, seconds, mean: 1000 * seconds / frames,
           median: median(stats.flatMap((s) => Array(s.frames).fill(s.median))),
           p99: Math.max(...stats.map((s) => s.p99)), draws: Math.max(...stats.map((s) => s.draws)) };
};
const describe = (f) => `mean ${f.mean.toFixed(2)} ms (${f.frames} frames in ${f.seconds.toFixed(1)} s), ` +
  `per-second medians ${f.median.toFixed(2)} ms, worst second's p99 ${f.p99.toFixed(1)} ms, draw calls up to ${f.draws.toFixed(0)}`;
await open("&args=" + encodeURIComponent(kRun));
for (let i = 0; i < 3000 && !(await evaluate("window.rrRunEnd")); ++i) await sleep(200);
const web = frameFigures(statsOf(lines));
console.log(`frame time in the browser (the autopilot playing the tutorial, --fast): ${describe(web)}`);
fs.writeFileSync(path.join(os.tmpdir(), "rr_web_stats.txt"), lines.join("\n"));
if (native) {
  const run = spawnSync(native, ["--no-save", ...kRun.split(" ")], {
    env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" }, encoding: "utf8" });
  const desk = frameFigures(statsOf(run.stdout.split("\n")));
  console.log(`frame time native (SDL offscreen, the same run): ${describe(desk)}`);
  console.log(`browser / native mean frame: ${(web.mean / desk.mean).toFixed(2)}x`);
}

// 3. The heap over a long run.
await open("&args=" + encodeURIComponent("--autopilot --matches 100000"));
const samples = [];
for (let t = 0; t <= heapSeconds; t += 10) {
  const used = await evaluate("Module._rr_web_heap_used()");
  const memory = await evaluate("Module.HEAP8.length");
  samples.push([t, used, memory]);
  if (t % 60 === 0) console.log(`  heap at ${t} s: ${(used / 1048576).toFixed(2)} MB in use, ${(memory / 1048576).toFixed(0)} MB of wasm memory`);
  await sleep(10000);
}
const after30 = samples.find((s) => s[0] >= 30);
const last = samples[samples.length - 1];
if (after30) {
  console.log(`heap in use over ${last[0]} s of autopilot: ${(after30[1] / 1048576).toFixed(2)} MB at 30 s, ${(last[1] / 1048576).toFixed(2)} MB at ${last[0]} s ` +
              `(max ${(Math.max(...samples.map((s) => s[1])) / 1048576).toFixed(2)} MB); wasm memory ${(after30[2] / 1048576).toFixed(0)} -> ${(last[2] / 1048576).toFixed(0)} MB`);
}
chrome.kill("SIGKILL");
server.close();
process.exit(0);
