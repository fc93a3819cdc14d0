// The engine's and game's test programs that need no SDL, built with emscripten against the
// browser build's libraries and run under node (what of the game's logic the browser build runs
// as the desktop does). Not run by test.sh: a look at the browser build, not a gate.
//
//   NODE_PATH=/usr/share/nodejs node tools/web/node_tests.mjs [BUILD_DIR] [JOBS]
//
// BUILD_DIR is a built browser build (tools/web/build.sh; default build-web). Test programs come
// from the rr_add_test lines of tests/; the app's (they run round-rush itself) and those that
// link SDL2 are left out. Without -pthread the page has no threads, so the tests that start one
// are filtered out by name. GoogleTest is compiled from Debian's googletest sources. Exit status
// 1 when a program does not build or a test fails.
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const build = path.resolve(process.argv[2] || path.join(root, "build-web"));
const jobs = Number(process.argv[3] || process.env.RR_JOBS || 3);
const out = path.join(build, "node-tests");
const gtest = "/usr/src/googletest";
// Tests that start a std::thread (the page has none).
const kNeedThreads = ["MainThreadQueue.TasksFromOtherThreadsRunInOrderOnDrain",
                      "SoundSynth.SoundsMadeInTheBackgroundAreTheOnesEveryThreadGets",
                      "AdEvents.EventsFromOtherThreadsAreHandledOnTheMainThreadInOrder",
                      "AdEvents.EventsOfAGoneSceneAreDropped",
                      "Input.EventsFromAnotherThreadWaitForTheMainThread",
                      "AdManagerTest.EventsFromANetworkThreadReachTheCallbacksOnTheMainThread"];
// Programs that need what the browser build leaves out (SQLite; the page's profile is in
// localStorage instead).
const kNeedsSqlite = ["engine_storage_tests"];

const deps = path.join(build, "_deps");
const includes = [`-I${root}`, `-I${root}/tests/support`, `-I${root}/tests/game/flow`,
                  `-I${root}/tests/game/character`, "-isystem", `${deps}/include`, "-isystem",
                  `${deps}/bullet3`, "-isystem", `${deps}/include/stb`, "-isystem",
                  `${root}/engine/platform/web`, `-I${gtest}/googletest/include`,
                  `-I${gtest}/googlemock/include`, `-I${gtest}/googletest`, `-I${gtest}/googlemock`];
const cxx = ["-O2", "-std=c++20", "-fexceptions", "-DGTEST_HAS_PTHREAD=0", ...includes];

/// The test programs of tests/ (name, sources), but the app's and those linking SDL2.
function programs() {
  const found = [];
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (e.name === "CMakeLists.txt" && path.relative(root, dir).split(path.sep)[1] !== "app") {
        const text = fs.readFileSync(p, "utf8");
        for (const m of text.matchAll(/rr_add_test\(([^)]*)\)/g)) {
          const words = m[1].split(/\s+/).filter(Boolean);
          if (words[0].startsWith("<")) continue;
          const libs = words.indexOf("LIBS");
          if (libs >= 0 && words.slice(libs).some((w) => w.includes("SDL2"))) continue;
          if (kNeedsSqlite.includes(words[0])) continue;
          const sources = words.slice(1, libs >= 0 ? libs : undefined);
          found.push({ name: words[0], sources: sources.map((s) => path.join(dir, s)) });
        }
      }
    }
  };
  walk(path.join(root, "tests"));
  return found;
}

async function compile(source, object) {
  await run("em++", [...cxx, "-c", source, "-o", object], { maxBuffer: 1 << 26 });
  return object;
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const support = await Promise.all([
    compile(`${gtest}/googletest/src/gtest-all.cc`, path.join(out, "gtest-all.o")),
    compile(`${gtest}/googlemock/src/gmock-all.cc`, path.join(out, "gmock-all.o")),
    compile(`${gtest}/googletest/src/gtest_main.cc`, path.join(out, "gtest_main.o")),
    compile(`${root}/tests/support/test_world.cpp`, path.join(out, "test_world.o"))]);
  const libs = ["content/librr_content.a", "game/librr_game.a", "engine/librr_engine.a",
                "librr_web_bullet.a", "librr_web_stb.a"].map((l) => path.join(build, l));
  const queue = programs();
  const results = [];
  const worker = async () => {
    for (let p = queue.shift(); p; p = queue.shift()) {
      try {
        const objects = [];
        for (const s of p.sources)
          objects.push(await compile(s, path.join(out, `${p.name}-${path.basename(s, ".cpp")}.o`)));
        const js = path.join(out, `${p.name}.js`);
        await run("em++", ["-O2", "-fexceptions", ...objects, ...support, ...libs, "-lopenal",
                           "-sALLOW_MEMORY_GROWTH=1", "-sENVIRONMENT=node", "-sNODERAWFS=1", "-o", js],
                  { maxBuffer: 1 << 26 });
        const filter = `--gtest_filter=-${kNeedThreads.join(":")}`;
        const r = await run("node", ["--no-experimental-fetch", js, filter], { maxBuffer: 1 << 26, timeout: 300000 })
          .catch((e) => e);
        const text = `${r.stdout || ""}`;
        const passed = /\[  PASSED  \] (\d+) test/.exec(text);
        const failed = [...text.matchAll(/^\[  FAILED  \] (\S+)$/gm)].map((m) => m[1]);
        results.push({ name: p.name, passed: passed ? +passed[1] : 0, failed, ok: r.code === undefined || r.code === 0 });
      } catch (e) {
        results.push({ name: p.name, passed: 0, failed: [], ok: false, error: String(e.stderr || e.message).split("\n").find((l) => /error/.test(l)) || "does not build" });
      }
    }
  };
  await Promise.all(Array.from({ length: jobs }, worker));
  results.sort((a, b) => a.name.localeCompare(b.name));
  for (const r of results)
    console.log(`${r.ok ? "ok  " : "FAIL"} ${r.name}: ${r.passed} passed${r.failed.length ? `, failed ${r.failed.join(" ")}` : ""}${r.error ? ` (${r.error})` : ""}`);
  const passed = results.reduce((n, r) => n + r.passed, 0);
  const failed = results.reduce((n, r) => n + r.failed.length + (r.error ? 1 : 0), 0);
  console.log(`node: ${results.filter((r) => r.ok).length} of ${results.length} programs, ${kNeedThreads.length} thread tests and ${kNeedsSqlite.join(", ")} left out`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(results.every((r) => r.ok) ? 0 : 1);
}

main();
