// One copy per user, deep links and window state, on the running program.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startSession, waitFor } from "./session.mjs";
import { exitOf, startProgram, closeWindow, setGeometry, makeProfile, startDisplay, startService, windows, holdsOpen } from "./harness.mjs";

test("a first start with a link opens its page during start-up", async () => {
  const session = await startSession({ args: ["veskor://second.html?target=main#keys"] });
  try {
    const loaded = await session.loaded("main", "the linked page");
    assert.equal(loaded.url, "https://localhost/second.html?target=main#keys");
    const start = session.service.events().filter((e) => e.kind === "loaded" && e.url === "https://localhost/");
    assert.deepEqual(start, [], "the launcher's start page never replaced the linked page");
  } finally {
    await session.stop();
  }
});

test("second starts hand over to the first copy and end with 0", async () => {
  const session = await startSession();
  try {
    await session.loaded("main", "the start page");
    const second = (args) => startProgram(session.display, session.profile, args);

    for (const args of [[], ["veskor://a..b"], ["--flag", "veskor://second.html"]]) {
      const end = await exitOf(second(args), `a second copy with ${JSON.stringify(args)}`);
      assert.equal(end.code, 0, end.stderr);
      const here = await session.act("main", { kind: "location" });
      assert.equal(here.value.href, "https://localhost/", `the page stays for ${JSON.stringify(args)}`);
    }
    assert.equal(session.windows().length, 1);

    const mark = session.mark();
    const end = await exitOf(second(["veskor://second.html?target=main&from=second#part"]), "the second copy with a link");
    assert.equal(end.code, 0, end.stderr);
    const moved = await session.loaded("main", "the mapped page in the first copy's main window", mark);
    assert.equal(moved.url, "https://localhost/second.html?target=main&from=second#part");
    assert.equal(session.windows().length, 1, "no second window");
  } finally {
    await session.stop();
  }
});

test("a second copy whose first copy has no listener yet gives up after about a second", async () => {
  // Hold the first copy's lock without a listener behind it, for as long as
  // the test needs it (its own process group, so the lock goes with it).
  const display = await startDisplay();
  const profile = makeProfile();
  const lock = join(profile.runtime, "localhost.app-sim.lock");
  const holder = spawn("flock", ["--close", lock, "sleep", "infinity"], { stdio: "ignore", detached: true });
  const held = () => spawnSync("flock", ["--nonblock", "--conflict-exit-code", "7", lock, "true"]).status === 7;
  try {
    await waitFor(held, "the lock to be held");
    const begun = Date.now();
    const copy = startProgram(display.display, profile, ["veskor://second.html"]);
    // On a loaded machine starting up may take any time; the search for the
    // first copy begins once the copy holds the lock file open. Each
    // measure errs on the safe side of its bound.
    const searching = await waitFor(() => (copy.child.exitCode !== null || holdsOpen(copy, lock)) && Date.now(),
      "the copy to open the lock file", 60000, 10);
    const end = await exitOf(copy, "the waiting copy");
    const ended = Date.now();
    assert.equal(end.code, 0, end.stderr);
    assert.ok(ended - begun >= 900, `waited ${ended - begun} ms in all`);
    assert.ok(ended - searching < 8000, `waited ${ended - searching} ms after opening the lock file`);
  } finally {
    process.kill(-holder.pid, "SIGTERM");
    await display.stop();
    profile.remove();
  }
});

test("the main window comes back where it was left, from .window-state.json", async () => {
  const session = await startSession();
  const file = join(session.profile.config, "localhost.app", ".window-state.json");
  try {
    await session.loaded("main", "the start page");
    const [main] = session.windows();
    setGeometry(session.display, main.id, 40, 30, 1000, 700);
    await waitFor(() => { const [w] = session.windows(); return w.width === 1000 && w.height === 700 && w; }, "the resize");
    closeWindow(session.display, main.id);
    const end = await exitOf(session.program, "the program");
    assert.equal(end.code, 0, end.stderr);

    const saved = JSON.parse(readFileSync(file, "utf8"));
    assert.deepEqual(Object.keys(saved), ["main"]);
    assert.deepEqual(Object.keys(saved.main),
      ["width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated", "fullscreen"]);
    assert.deepEqual([saved.main.width, saved.main.height, saved.main.x, saved.main.y], [1000, 700, 40, 30]);
    assert.match(readFileSync(file, "utf8"), /^\{\n  "main": \{\n    "width": 1000,/);

    const again = startProgram(session.display, session.profile);
    session.program = again;
    const restored = await waitFor(() => { const [w] = session.windows(); return w && w.width === 1000 && w; }, "the restored window");
    assert.deepEqual([restored.x, restored.y, restored.width, restored.height], [40, 30, 1000, 700]);
  } finally {
    await session.stop();
  }
});

test("the main window comes back shown, on the screen, in its last normal size, from any saved state", async () => {
  const session = await startSession();
  const file = join(session.profile.config, "localhost.app", ".window-state.json");
  // The screen is 1280x800 and has no window manager: no frame, no task bar,
  // and nothing that maximizes a window.
  const cases = [
    { name: "maximized at exit", saved: { width: 1000, height: 700, x: 40, y: 30, maximized: true }, shown: [40, 30, 1000, 700] },
    { name: "on a monitor that is gone", saved: { width: 1000, height: 700, x: 50000, y: 40000 }, shown: [280, 100, 1000, 700] },
    { name: "left of every monitor", saved: { width: 1000, height: 700, x: -30000, y: 50 }, shown: [0, 50, 1000, 700] },
    { name: "larger than the screen", saved: { width: 5000, height: 4000, x: 10, y: 10 }, shown: [0, 0, 1280, 800] },
    { name: "saved hidden", saved: { width: 1000, height: 700, x: 40, y: 30, visible: false }, shown: [40, 30, 1000, 700] },
    { name: "zero", saved: { width: 0, height: 0, x: 40, y: 30 }, size: [1280, 800] },
    { name: "huge", saved: { width: 4294967295, height: 4294967295, x: 40, y: 30 }, size: [1280, 800] },
  ];
  try {
    await session.loaded("main", "the start page");
    closeWindow(session.display, session.windows()[0].id);
    assert.equal((await exitOf(session.program, "the first program")).code, 0);
    for (const c of cases) {
      const { width, height, x, y, maximized = false, visible = true } = c.saved;
      writeFileSync(file, JSON.stringify({
        main: { width, height, x, y, prev_x: x, prev_y: y, maximized, visible, decorated: true, fullscreen: false },
      }, null, 2));
      session.program = startProgram(session.display, session.profile);
      const fits = (w) => (c.shown ? [w.x, w.y, w.width, w.height] : [w.width, w.height]).join() === (c.shown ?? c.size).join();
      let seen = [];
      const restored = await waitFor(() => { seen = session.windows(); return seen.length === 1 && fits(seen[0]) && seen[0]; },
        `${c.name}: the main window at ${c.shown ?? c.size}`).catch((error) => {
        throw new Error(`${error.message}; saw ${JSON.stringify(seen)}`);
      });
      closeWindow(session.display, restored.id);
      const end = await exitOf(session.program, `${c.name}: the program`);
      assert.equal(end.code, 0, end.stderr);
    }
  } finally {
    await session.stop();
  }
});

test("copies started at once: exactly one runs, every other one hands over and ends with 0", async () => {
  const display = await startDisplay();
  const profile = makeProfile();
  const service = await startService();
  const copies = Array.from({ length: 6 }, () => startProgram(display.display, profile));
  try {
    await waitFor(() => copies.filter((c) => c.child.exitCode !== null).length === 5, "five copies to end", 90000);
    for (const copy of copies.filter((c) => c.child.exitCode !== null)) {
      const end = await copy.exited;
      assert.equal(end.code, 0, end.stderr);
    }
    await waitFor(() => windows(display.display).length === 1, "the one main window");
    // The running copy takes hand-offs in order, on its main thread: once a
    // link handed over after all the others has loaded, every earlier one
    // has had its effect.
    const last = await exitOf(startProgram(display.display, profile, ["veskor://second.html?target=main&after=copies"]),
      "the copy that hands over last");
    assert.equal(last.code, 0, last.stderr);
    await service.waitForEvent((e) => e.kind === "loaded" && e.url === "https://localhost/second.html?target=main&after=copies",
      90000, "the link handed over last to load in the main window");
    assert.equal(windows(display.display).length, 1);
  } finally {
    display.photograph();
    for (const copy of copies) if (copy.child.exitCode === null) copy.child.kill("SIGTERM");
    await Promise.all(copies.map((c) => c.exited));
    await service.close();
    await display.stop();
    profile.remove();
  }
});
