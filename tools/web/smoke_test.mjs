// The browser build's smoke test, in headless Chromium through the real page:
//   1. the page loads and draws the main menu (its pixels are checked);
//   2. the recorded tutorial plays by real touch events (DevTools' Input.dispatchTouchEvent) on
//      the drawn buttons and stick, frame for frame, and reaches the winner screen;
//   3. after a reload the profile holds the tutorial's 25 coins and its crown;
//   4. with the network gone, the page starts again from its service worker.
// Screenshots of the menu and the race go to OUT_DIR; the time from page load to the first drawn
// menu frame is printed.
//
//   node --experimental-websocket tools/web/smoke_test.mjs SITE_DIR SCRIPT OUT_DIR
// Exit status: 0 pass, 1 fail, 2 timeout.
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const [siteDir, scriptFile, outDir] = process.argv.slice(2).map((a) => a && path.resolve(a));
if (!siteDir || !scriptFile || !outDir) {
  console.error("usage: smoke_test.mjs SITE_DIR SCRIPT OUT_DIR");
  process.exit(1);
}
const kTotalSeconds = Number(process.env.RR_WEB_TIMEOUT || 480);
const log = (...a) => console.log("web smoke:", ...a);

class Failure extends Error {}
class Timeout extends Error {}

// -- a static host of the site (and the script), on 127.0.0.1 --------------------------------
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".png": "image/png",
                ".webmanifest": "application/manifest+json", ".script": "text/plain" };
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    let file = url.pathname === "/tests/tutorial.script" ? scriptFile
             : path.join(siteDir, path.normalize(url.pathname === "/" ? "/index.html" : url.pathname));
    if (!file.startsWith(path.resolve(siteDir)) && file !== scriptFile) file = "";
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                           "Content-Length": body.length, "Cache-Control": "no-cache" });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// -- Chromium and its DevTools protocol -------------------------------------------------------
function launch(profileDir) {
  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--remote-debugging-port=0", `--user-data-dir=${profileDir}`, "--no-first-run",
                "--no-default-browser-check", "--autoplay-policy=no-user-gesture-required",
                "--window-size=540,960", "about:blank"];
  if (process.geteuid && process.geteuid() === 0) args.unshift("--no-sandbox");
  const chrome = spawn(process.env.CHROMIUM || "chromium", args, { stdio: ["ignore", "ignore", "pipe"] });
  return new Promise((resolve, reject) => {
    let text = "";
    chrome.stderr.on("data", (d) => {
      text += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (m) resolve({ chrome, browserUrl: m[1] });
    });
    chrome.on("exit", (code) => reject(new Failure(`chromium exited (${code}): ${text.slice(-500)}`)));
  });
}

class Cdp {
  constructor(url) {
    this.ws = new WebSocket(url);
    this.next = 1;
    this.waiting = new Map();
    this.handlers = [];
    this.ws.onmessage = (m) => {
      const msg = JSON.parse(m.data);
      if (msg.id && this.waiting.has(msg.id)) {
        const { resolve, reject } = this.waiting.get(msg.id);
        this.waiting.delete(msg.id);
        if (msg.error) reject(new Failure(`${msg.error.message}`)); else resolve(msg.result);
      } else if (msg.method) {
        for (const h of this.handlers) h(msg);
      }
    };
  }
  open() { return new Promise((resolve, reject) => { this.ws.onopen = resolve; this.ws.onerror = reject; }); }
  send(method, params = {}) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }
  async eval(expression) {
    const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Failure(`page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(what, seconds, test) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > end) throw new Timeout(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// -- PNG pixels (8-bit RGB or RGBA, as Chromium writes them) ----------------------------------
function decodePng(buf) {
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString("ascii", at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (type === "IHDR") {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Failure("unexpected PNG format");
    } else if (type === "IDAT") idat.push(body);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = f === 1 ? a : f === 2 ? b : f === 3 ? (a + b) >> 1 : f === 4 ? (pa <= pb && pa <= pc ? a : pb <= pc ? b : c) : 0;
      line[i] = (line[i] + pred) & 255;
    }
    for (let x = 0; x < width; ++x) for (let k = 0; k < 3; ++k) out[(y * width + x) * 3 + k] = line[x * channels + k];
    prev = line;
  }
  return { width, height, rgb: out };
}

async function screenshot(cdp, name) {
  const { data } = await cdp.send("Page.captureScreenshot", { format: "png" });
  const buf = Buffer.from(data, "base64");
  fs.writeFileSync(path.join(outDir, name), buf);
  return decodePng(buf);
}

let lastConsole = [];

// -- the test ----------------------------------------------------------------------------------
async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), "rr-chromium-"));
  const { chrome, browserUrl } = await launch(profileDir);
  const cleanup = async () => {
    const gone = new Promise((r) => chrome.once("exit", r));
    try { chrome.kill("SIGKILL"); } catch {}
    await Promise.race([gone, sleep(3000)]);
    server.close();
    try { fs.rmSync(profileDir, { recursive: true, force: true, maxRetries: 5 }); } catch {}
  };
  try {
    const port = new URL(browserUrl).port;
    const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    const page = targets.find((t) => t.type === "page");
    const cdp = new Cdp(page.webSocketDebuggerUrl);
    await cdp.open();
    const consoleLines = [];
    lastConsole = consoleLines;
    cdp.handlers.push((m) => {
      if (m.method === "Runtime.consoleAPICalled")
        consoleLines.push(m.params.args.map((a) => a.value ?? a.description ?? "").join(" "));
      if (m.method === "Runtime.exceptionThrown")
        consoleLines.push("exception: " + (m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text));
    });
    await cdp.send("Runtime.enable");
    await cdp.send("Page.enable");
    await cdp.send("Network.enable");
    await cdp.send("Emulation.setDeviceMetricsOverride", { width: 540, height: 960, deviceScaleFactor: 1, mobile: true });
    await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });

    const active = (p) => cdp.eval(`Module.ccall("rr_web_active", "number", ["string"], [${JSON.stringify(p)}])`);
    const text = (p) => cdp.eval(`Module.ccall("rr_web_text", "string", ["string"], [${JSON.stringify(p)}])`);
    const open = async (query, stepped = false) => {
      consoleLines.length = 0;
      await cdp.send("Page.navigate", { url: base + query });
      // A page held frame by frame draws nothing until asked: its window is enough.
      if (stepped)
        await until("the game's window", 90, () => consoleLines.some((l) => l.startsWith("Round Rush:")));
      else
        await until("the first drawn frame", 90, () => cdp.eval("window.rrFirstFrame !== undefined"));
    };

    // 1. The main menu.
    await open("");
    const firstFrame = await cdp.eval("window.rrFirstFrame");
    log(`page load to the first drawn menu frame: ${firstFrame.toFixed(0)} ms`);
    await until("the main menu", 30, () => active("GlobalCanvas/MainMenu/Play"));
    const before = profileOf(consoleLines);
    log(`a new profile: ${before.coins} coins, ${before.crowns} crowns`);
    await sleep(3000);  // the menu's fade-in
    const menu = await screenshot(cdp, "web_main_menu.png");
    checkMenu(menu);
    log("main menu drawn");

    // 2. The recorded tutorial, frame for frame, by touches.
    await open("?script=tests/tutorial.script&step=1&fullscreen=0", true);
    const fingers = new Map();  // the game's pointer id -> touch point
    let frames = 0, resultFrames = 0, raceShot = false, winner = "", runEnd = null, raceStart = -1;
    const deadline = Date.now() + 360 * 1000;
    while (!runEnd) {
      if (Date.now() > deadline) throw new Timeout("the tutorial did not end in time");
      // A frame in two halves: its input (the script's fingers, handed to the page), then, once
      // they are played back as touches, its tick.
      const routed = await cdp.eval("rrFrame().then(() => rrTake())");
      ++frames;
      for (const [type, id, x, y] of routed) {
        // 0 down, 1 move, 2 up, 3 cancel
        const point = { x, y, id: id + 100, radiusX: 4, radiusY: 4, force: 1 };
        if (type === 0 || type === 1) {
          // A press or a move names every finger that is down; Chromium sends the changed ones.
          fingers.set(id, point);
          await cdp.send("Input.dispatchTouchEvent", { type: type === 0 ? "touchStart" : "touchMove", touchPoints: [...fingers.values()] });
        } else {
          // A lift names the finger that lifts (Chromium releases the points an end names, all
          // of them for none; a move that leaves a finger out keeps it down).
          fingers.delete(id);
          await cdp.send("Input.dispatchTouchEvent", { type: type === 2 ? "touchEnd" : "touchCancel", touchPoints: [point] });
        }
      }
      await cdp.eval("rrFrame()");
      if (frames % 600 === 0) log(`  ${frames} frames, ${(Date.now() - deadline + 360000) / 1000} s`);
      if (process.env.RR_WEB_DEBUG && frames % 300 === 0) await screenshot(cdp, `debug_${frames}.png`);
      if (frames % 30 === 0) {
        runEnd = await cdp.eval("window.rrRunEnd || null");
        if (raceStart < 0 && await active("GlobalCanvas/GameplayUI/Go/Leave")) raceStart = frames;
        if (!raceShot && raceStart >= 0 && frames - raceStart >= 240) {
          await screenshot(cdp, "web_race.png");
          raceShot = true;
        }
      }
      // The result screen shows for half a second before the script closes it: looked at in
      // every frame once the race is on.
      if (raceStart >= 0 && resultFrames < 25 && await active("GlobalCanvas/GameplayUI/Result")) {
        // The winner's screen: its headline and crowns show over the coins (a qualified or lost
        // round has neither, and a title instead).
        if (await active("GlobalCanvas/GameplayUI/Result/Winner"))
          winner = `coins ${await text("GlobalCanvas/GameplayUI/Result/RewardBox/Coins")}, crowns ${await text("GlobalCanvas/GameplayUI/Result/Winner/Crowns/Count")}`;
        if (++resultFrames === 25) await screenshot(cdp, "web_result.png");  // once faded in
      }
    }
    log(`tutorial played: ${frames} frames, the run ended (${runEnd}), the winner screen: ${winner}`);
    if (runEnd !== "work_done") throw new Failure(`the tutorial's run ended with ${runEnd}: ${consoleLines.slice(-5).join(" | ")}`);
    if (winner !== "coins +25, crowns +1") throw new Failure(`the tutorial did not reach the winner screen paying 25 coins and a crown ("${winner}")`);
    if (!raceShot) throw new Failure("the tutorial never showed its race");

    // 3. After a reload, the profile holds what the tutorial paid.
    await open("");
    await until("the profile line", 20, () => consoleLines.some((l) => l.startsWith("Profile:")));
    const after = profileOf(consoleLines);
    log(`after a reload: ${after.coins} coins, ${after.crowns} crowns`);
    if (after.coins - before.coins !== 25 || after.crowns - before.crowns !== 1)
      throw new Failure(`the tutorial should pay 25 coins and a crown: ${before.coins} -> ${after.coins} coins, ${before.crowns} -> ${after.crowns} crowns`);
    await until("the main menu", 30, () => active("GlobalCanvas/MainMenu/Play"));

    // 4. Offline: the service worker serves the page and the game.
    await until("the service worker", 30, () => cdp.eval("navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))"));
    await cdp.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await open("");
    await until("the main menu offline", 30, () => active("GlobalCanvas/MainMenu/Play"));
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    log("starts offline from the service worker");
    log("PASS");
  } catch (e) {
    console.error("web smoke: the page's last console lines:\n  " + lastConsole.slice(-15).join("\n  "));
    throw e;
  } finally {
    await cleanup();
  }
}

/// The coins and crowns of the profile line the game prints as it starts.
function profileOf(lines) {
  const line = lines.find((l) => l.startsWith("Profile:")) || "";
  const m = /Profile: (\d+) coins, (\d+) crowns/.exec(line);
  if (!m) throw new Failure(`no profile line in the page's console: ${lines.slice(0, 5).join(" | ")}`);
  return { coins: Number(m[1]), crowns: Number(m[2]) };
}

/// The menu is drawn: a picture of many colours, not a blank or a loading screen.
function checkMenu({ width, height, rgb }) {
  if (width !== 540 || height !== 960) throw new Failure(`the screenshot is ${width}x${height}, not 540x960`);
  const at = (x, y) => [...rgb.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)];
  const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 40);
  // The PLAY button (sun yellow) and the SKINS button (mint) where the 1080 x 1920 layout puts
  // them at half size; the sky above the character.
  for (const [what, x, y, colour] of [["the PLAY button", 180, 840, [255, 200, 40]],
                                      ["the SKINS button", 100, 680, [75, 215, 150]],
                                      ["the sky", 270, 320, [250, 215, 130]]])
    if (!near(at(x, y), colour)) throw new Failure(`${what} at ${x},${y} is ${at(x, y)}, not about ${colour}`);
  const colours = new Set();
  for (let i = 0; i < rgb.length; i += 3 * 97) colours.add((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
  if (colours.size < 40) throw new Failure(`the menu has only ${colours.size} colours: not drawn`);
}

const timer = setTimeout(() => { console.error(`web smoke: TIMEOUT after ${kTotalSeconds} s`); process.exit(2); }, kTotalSeconds * 1000);
main().then(() => { clearTimeout(timer); process.exit(0); }, (e) => {
  console.error(`web smoke: ${e instanceof Timeout ? "TIMEOUT" : "FAIL"}: ${e.message}`);
  process.exit(e instanceof Timeout ? 2 : 1);
});
