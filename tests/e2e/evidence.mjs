// What a failing end-to-end test leaves to explain itself, in a folder per
// test under $VESKOR_ARTIFACTS_DIR/e2e/<file>/: each program's output, the
// demo service's log of requests, page reports and queued actions, and
// screenshots taken when a wait gives up, when a session ends and when the
// test fails. Logs are written as things happen, so a run that is killed
// keeps them too. A test that passes takes its folder away; a file whose
// tests all passed leaves nothing.
import { afterEach, beforeEach } from "node:test";
import { closeSync, mkdirSync, openSync, rmSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";

const fileFolder = join(process.env.VESKOR_ARTIFACTS_DIR ?? tmpdir(), "e2e", basename(process.argv[1] ?? "e2e", ".mjs"));
// What the shared resources of `before` hooks write goes to "setup".
const recorder = { test: null, displays: new Map() };

// Evidence of an earlier run would be mistaken for this one's.
rmSync(fileFolder, { recursive: true, force: true });

beforeEach((t) => {
  recorder.test = t.name;
});

afterEach((t) => {
  const folder = testFolder(recorder.test);
  recorder.test = null;
  // Node versions without `passed` keep everything.
  if (t.passed === true) rmSync(folder, { recursive: true, force: true });
  else if (t.passed === false) snapshot("failed", folder);
});

process.on("exit", (code) => {
  if (code === 0) rmSync(fileFolder, { recursive: true, force: true });
});

function testFolder(name) {
  const slug = (name ?? "setup").replace(/[^A-Za-z0-9._-]+/g, "-").slice(0, 80).replace(/^-+|-+$/g, "");
  return join(fileFolder, slug || "test");
}

// The folder of the test running now, made on first use.
export function evidenceFolder() {
  const folder = testFolder(recorder.test);
  mkdirSync(folder, { recursive: true });
  return folder;
}

// A log file in the current test's folder, appended to as lines come.
export function evidenceLog(name) {
  const fd = openSync(join(evidenceFolder(), name), "a");
  let open = true;
  return {
    write(text) {
      if (open) writeSync(fd, text);
    },
    close() {
      if (open) closeSync(fd);
      open = false;
    },
  };
}

// Displays to photograph when a wait gives up or a test fails; `shoot`
// writes a PNG of the whole screen to the path it is given.
export function watchDisplay(display, shoot) {
  recorder.displays.set(display, shoot);
}

export function forgetDisplay(display) {
  recorder.displays.delete(display);
}

// Photographs every watched display (or only `display`) as <label>-<n>.png.
// Never throws: a missing picture must not hide the error it explains.
export function snapshot(label, folder = evidenceFolder(), display = null) {
  const targets = display ? [[display, recorder.displays.get(display)]] : [...recorder.displays];
  for (const [name, shoot] of targets) {
    if (!shoot) continue;
    try {
      mkdirSync(folder, { recursive: true });
      shoot(join(folder, `${label}-${name.replace(/\W/g, "")}.png`));
    } catch {
      // The display may be gone already.
    }
  }
}
