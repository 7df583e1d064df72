// What every end-to-end test needs: a display, a private profile with a
// recording stand-in for the system opener, the demo service, the program,
// and bounded waits that say what they waited for.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startDemoService } from "../../tools/demo-service/server.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const bin = process.env.VESKOR_BIN;
const xwinBin = process.env.VESKOR_XWIN;
const xshotBin = process.env.VESKOR_XSHOT;
export const artifacts = process.env.VESKOR_ARTIFACTS_DIR ?? tmpdir();

export async function waitFor(check, what, timeoutMs = 15000, intervalMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await new Promise((done) => setTimeout(done, intervalMs));
  }
}

export async function startDisplay() {
  const read = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  let text = "";
  read.stdio[3].on("data", (chunk) => (text += chunk));
  await waitFor(() => text.includes("\n"), "Xvfb to report its display");
  return { display: `:${text.trim()}`, stop: () => read.kill() };
}

// A fresh user: its own data, config and runtime folders, and an opener whose
// default handler for web, mail and telephone links records what it is given.
export function makeProfile() {
  const home = mkdtempSync(join(tmpdir(), "veskor-e2e-"));
  const dirs = { home, data: join(home, "data"), config: join(home, "config"), runtime: join(home, "runtime") };
  for (const dir of [dirs.data, dirs.config, dirs.runtime, join(home, "tmp"), join(dirs.data, "applications")]) {
    mkdirSync(dir, { recursive: true, mode: 0o700 });
  }
  const opened = join(home, "opened.txt");
  const recorder = join(home, "record-open");
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  writeFileSync(join(dirs.data, "applications", "veskor-recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\n`);
  const schemes = ["http", "https", "mailto", "tel"].map((s) => `x-scheme-handler/${s}=veskor-recorder.desktop`).join("\n");
  writeFileSync(join(dirs.config, "mimeapps.list"), `[Default Applications]\n${schemes}\n`);
  return {
    ...dirs,
    opened: () => (existsSync(opened) ? readFileSync(opened, "utf8").split("\n").filter(Boolean) : []),
    remove: () => rmSync(home, { recursive: true, force: true }),
  };
}

export function programEnv(display, profile) {
  return {
    PATH: process.env.PATH,
    DISPLAY: display,
    HOME: profile.home,
    XDG_DATA_HOME: profile.data,
    XDG_CONFIG_HOME: profile.config,
    XDG_RUNTIME_DIR: profile.runtime,
    XDG_DATA_DIRS: `${profile.data}:/usr/share`,
    COMPUTERNAME: "E2E-HOST",
    TMPDIR: join(profile.home, "tmp"),
    WEBKIT_DISABLE_DMABUF_RENDERER: "1",
    DBUS_SESSION_BUS_ADDRESS: "disabled:",
    NO_AT_BRIDGE: "1",
    GIO_USE_VFS: "local",
  };
}

export function startProgram(display, profile, args = []) {
  const child = spawn(bin, args, { env: programEnv(display, profile), stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  child.stdout.resume();
  const exited = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal, stderr })));
  return { child, exited, stderr: () => stderr };
}

// How the program ended, or an error naming `what` when it did not in time.
export async function exitOf(program, what, timeoutMs = 15000) {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`${what} did not end within ${timeoutMs} ms`)), timeoutMs);
  });
  try {
    return await Promise.race([program.exited, late]);
  } finally {
    clearTimeout(timer);
  }
}

export function windows(display) {
  const out = execFileSync(xwinBin, ["list"], { env: { DISPLAY: display }, encoding: "utf8" });
  return out.split("\n").filter(Boolean).map((line) => {
    const [id, title, x, y, width, height, minWidth, minHeight] = line.split("\t");
    return { id, title, x: +x, y: +y, width: +width, height: +height, minWidth: +minWidth, minHeight: +minHeight };
  });
}

export function closeWindow(display, id) {
  execFileSync(xwinBin, ["close", id], { env: { DISPLAY: display } });
}

export function setGeometry(display, id, x, y, width, height) {
  execFileSync(xwinBin, ["geometry", id, String(x), String(y), String(width), String(height)], { env: { DISPLAY: display } });
}

export function screenshot(display, name) {
  const path = join(artifacts, name);
  execFileSync(xshotBin, [path], { env: { DISPLAY: display } });
  return path;
}

export async function startService(options = {}) {
  const dev = join(root, "build", "dev");
  return startDemoService({ port: 443, host: "127.0.0.1", cert: join(dev, "tls.pem"), key: join(dev, "tls.key"), ...options });
}

export function pressKey(display, id, keysym) {
  execFileSync(xwinBin, ["key", id, keysym], { env: { DISPLAY: display } });
}
