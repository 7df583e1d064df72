// The update schedule on the demo service: a signed update is offered, the
// prompt appears about 20 s after start, "Later" keeps the program running,
// "Restart now" runs the hand-off (which cannot launch a Windows installer
// here, so it fails cleanly and the program goes on).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { randomBytes } from "node:crypto";
import { startSession, waitFor } from "./session.mjs";
import { closeWindow, ownThreads, pressKey, screenshot } from "./harness.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

// An "installer" signed with the development key, as a release would be.
function publishUpdate() {
  const dir = mkdtempSync(join(tmpdir(), "veskor-updates-"));
  const name = "VESKOR_0.3.1_x64-setup.exe";
  writeFileSync(join(dir, name), Buffer.concat([Buffer.from("MZ"), randomBytes(4096)]));
  execFileSync("minisign", ["-S", "-s", join(root, "build", "dev", "minisign.key"), "-m", join(dir, name),
    "-t", `timestamp:1765584000\tfile:${name}\tversion:0.3.1`], { stdio: "pipe", input: "" });
  const signature = readFileSync(join(dir, `${name}.minisig`)).toString("base64");
  writeFileSync(join(dir, "latest.json"), JSON.stringify({
    version: "v0.3.1",
    notes: "Better things.",
    pub_date: "2026-12-13T08:00:00Z",
    platforms: { "windows-x86_64": { url: `https://localhost/desktop/${name}`, signature } },
  }));
  return dir;
}

async function prompt(session, what) {
  return waitFor(() => session.windows().find((w) => w.title === "VESKOR update"), what, 180000, 200);
}

test("the restart prompt follows a verified download; Later and Restart now", async () => {
  const updates = publishUpdate();
  const session = await startSession({ service: { updates } });
  try {
    const begun = Date.now();
    const manifest = await session.event((e) => e.kind === "request" && e.path === "/desktop/latest.json",
      "the first update check", 0, 180000);
    const waited = Date.now() - begun;
    assert.ok(waited >= 19000, `the first check came after ${waited} ms`);
    await session.event((e) => e.kind === "request" && e.path.startsWith("/desktop/VESKOR_0.3.1"), "the download", manifest.seq);
    const dialog = await prompt(session, "the restart prompt");
    screenshot(session.display, "e2e-update-prompt.png");

    // Closing the dialog counts as "Later": the program goes on, nothing is installed.
    closeWindow(session.display, dialog.id);
    await waitFor(() => !session.windows().some((w) => w.title === "VESKOR update"), "the prompt to close");
    assert.equal(session.program.child.exitCode, null);
    const location = await session.act("main", { kind: "location" });
    assert.equal(location.ok, true);
  } finally {
    await session.stop();
    rmSync(updates, { recursive: true, force: true });
  }
});

test("Restart now hands over; on Linux the installer cannot start and the program goes on", async () => {
  const updates = publishUpdate();
  const session = await startSession({ service: { updates } });
  try {
    const dialog = await prompt(session, "the restart prompt");
    const threadsBefore = new Set(ownThreads(session.program));
    pressKey(session.display, dialog.id, "Return");
    await waitFor(() => !session.windows().some((w) => w.title === "VESKOR update"), "the prompt to close");
    // The answer's thread makes the staging folder, writes the installer,
    // launches it and, had the launch worked, ends the process. Once the
    // folder is there and that thread is gone with the process still alive,
    // the launch has failed and the program went on.
    const tmp = join(session.profile.home, "tmp");
    const stagingFolder = () => readdirSync(tmp).find((n) => /^VESKOR-0\.3\.1-updater-[A-Za-z0-9]{6}$/.test(n));
    const staged = await waitFor(() => {
      const threads = ownThreads(session.program);
      assert.ok(threads, "the program ended during the hand-off");
      return threads.every((id) => threadsBefore.has(id)) && stagingFolder();
    }, "the hand-off to write the installer and its thread to end");
    assert.deepEqual(readdirSync(join(tmp, staged)), ["VESKOR-0.3.1-installer.exe"]);
    assert.equal(session.program.child.exitCode, null, "the program keeps running");
    const location = await session.act("main", { kind: "location" });
    assert.equal(location.ok, true);
  } finally {
    await session.stop();
    rmSync(updates, { recursive: true, force: true });
  }
});

test("while the restart prompt is open, the main window takes a real click and a key", async () => {
  const updates = publishUpdate();
  const session = await startSession({ service: { updates } });
  try {
    await session.loaded("main", "the start page");
    const mark = session.mark();
    await session.act("main", { kind: "navigate", to: "https://localhost/input.html" });
    await session.loaded("main", "the page that reports input", mark);
    const dialog = await prompt(session, "the restart prompt");
    const main = session.windows().find((w) => w.title === "VESKOR");

    const since = session.mark();
    execFileSync(process.env.VESKOR_XWIN, ["click", main.id, String(main.width / 2), String(main.height / 2)],
      { env: { DISPLAY: session.display } });
    await session.event((e) => e.kind === "input" && e.type === "mousedown", "the click to reach the page", since);
    pressKey(session.display, main.id, "k");
    await session.event((e) => e.kind === "input" && e.type === "keydown" && e.key === "k", "the key to reach the page", since);
    assert.ok(session.windows().some((w) => w.id === dialog.id), "the prompt is still open");
  } finally {
    await session.stop();
  }
});
