// What every end-to-end test needs: a display, a private profile with a
// recording stand-in for the system opener, the demo service, the program,
// and bounded waits that say what they waited for.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, readlinkSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startDemoService } from "../../tools/demo-service/server.mjs";
import { evidenceFolder, evidenceLog, forgetDisplay, snapshot, watchDisplay } from "./evidence.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const bin = process.env.VESKOR_BIN;
const xwinBin = process.env.VESKOR_XWIN;
const xshotBin = process.env.VESKOR_XSHOT;
export const artifacts = process.env.VESKOR_ARTIFACTS_DIR ?? tmpdir();

// Bounds are generous: they only decide how long a broken run takes to
// fail, and a loaded machine may be many times slower than an idle one.
// `what` may be a function, to say what was there when the wait gave up.
export async function waitFor(check, what, timeoutMs = 60000, intervalMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) {
      throw gaveUp(`timed out after ${timeoutMs} ms waiting for ${typeof what === "function" ? what() : what}`);
    }
    await new Promise((done) => setTimeout(done, intervalMs));
  }
}

// The error of a wait that gave up, with a picture of the screens as they were.
export function gaveUp(message) {
  snapshot("timeout");
  return new Error(`${message} (evidence in ${evidenceFolder()})`);
}

export async function startDisplay() {
  // -noreset: the server would otherwise reset when its last client leaves
  // (a program that ended), refusing connections for a moment.
  const read = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const exited = new Promise((done) => read.on("exit", done));
  const number = await within(new Promise((done, fail) => {
    let text = "";
    read.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) done(text.trim());
    });
    exited.then((code) => fail(new Error(`Xvfb ended (${code}) before it reported a display`)));
  }), 60000, "Xvfb to report its display");
  const display = `:${number}`;
  watchDisplay(display, (path) => shoot(display, path));
  // The last look at the screen goes with the evidence: taken by whoever
  // ends the programs on it, else when the display stops.
  const folder = evidenceFolder();
  let photographed = false;
  const photograph = () => {
    if (!photographed) snapshot("end", folder, display);
    photographed = true;
  };
  return {
    display,
    photograph,
    stop: () => {
      photograph();
      forgetDisplay(display);
      read.kill();
      return exited;
    },
  };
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

// The program's output, both streams as they come, is kept as evidence in
// program-<pid>.log.
export function startProgram(display, profile, args = []) {
  const child = spawn(bin, args, { env: programEnv(display, profile), stdio: ["ignore", "pipe", "pipe"] });
  const log = evidenceLog(`program-${child.pid ?? "unstarted"}.log`);
  log.write(`${new Date().toISOString()} started on ${display}: ${JSON.stringify(args)}\n`);
  let stderr = "";
  child.stderr.on("data", (chunk) => {
    stderr += chunk;
    log.write(chunk);
  });
  child.stdout.on("data", (chunk) => log.write(chunk));
  // Helpers it started (web processes, handlers) may hold the streams a
  // little longer than it lives.
  child.on("close", () => log.close());
  const exited = new Promise((done) =>
    child.on("exit", (code, signal) => {
      log.write(`\n${new Date().toISOString()} ended: code ${code}, signal ${signal}\n`);
      done({ code, signal, stderr });
    }),
  );
  return { child, exited, stderr: () => stderr };
}

// The threads of a running program that carry its own name, by id: those it
// starts itself (a thread keeps the name of the thread that made it), not the
// engine's or the toolkit's, which name theirs. Null once it has ended.
export function ownThreads(program) {
  const proc = `/proc/${program.child.pid}`;
  const read = (path) => {
    try {
      return readFileSync(path, "utf8");
    } catch {
      return null;
    }
  };
  const stat = read(`${proc}/stat`);
  const name = read(`${proc}/comm`);
  if (program.child.exitCode !== null || !stat || !name || /\) [ZX] /.test(stat)) return null;
  let tasks;
  try {
    tasks = readdirSync(`${proc}/task`);
  } catch {
    return null;
  }
  return tasks.filter((tid) => read(`${proc}/task/${tid}/comm`) === name);
}

// Whether the running program has `path` open.
export function holdsOpen(program, path) {
  const fds = `/proc/${program.child.pid}/fd`;
  try {
    return readdirSync(fds).some((fd) => {
      try {
        return readlinkSync(join(fds, fd)) === path;
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

// How the program ended, or an error naming `what` when it did not in time.
export function exitOf(program, what, timeoutMs = 60000) {
  return within(program.exited, timeoutMs, `${what} to end`);
}

// `promise`, or an error saying what did not happen within `timeoutMs`.
export async function within(promise, timeoutMs, what) {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(gaveUp(`timed out after ${timeoutMs} ms waiting for ${what}`)), timeoutMs);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// The X helpers answer at once; the bound only keeps a wedged display from
// hanging the run.
function xwin(display, args, options = {}) {
  return execFileSync(xwinBin, args, { env: { DISPLAY: display }, timeout: 60000, ...options });
}

export function windows(display) {
  const out = xwin(display, ["list"], { encoding: "utf8" });
  return out.split("\n").filter(Boolean).map((line) => {
    const [id, title, x, y, width, height, minWidth, minHeight] = line.split("\t");
    return { id, title, x: +x, y: +y, width: +width, height: +height, minWidth: +minWidth, minHeight: +minHeight };
  });
}

export function closeWindow(display, id) {
  xwin(display, ["close", id]);
}

export function setGeometry(display, id, x, y, width, height) {
  xwin(display, ["geometry", id, String(x), String(y), String(width), String(height)]);
}

function shoot(display, path) {
  execFileSync(xshotBin, [path], { env: { DISPLAY: display }, timeout: 60000 });
}

export function screenshot(display, name) {
  const path = join(artifacts, name);
  shoot(display, path);
  return path;
}

// The service's events (requests, page reports) and the actions queued for
// pages are kept as evidence in service.jsonl, one JSON object a line.
export async function startService(options = {}) {
  const dev = join(root, "build", "dev");
  const log = evidenceLog("service.jsonl");
  const line = (value) => log.write(`${JSON.stringify(value)}\n`);
  const service = await startDemoService({
    port: 443, host: "127.0.0.1", cert: join(dev, "tls.pem"), key: join(dev, "tls.key"), ...options,
    onEvent: (event) => {
      line(event);
      options.onEvent?.(event);
    },
  });
  const { queueAction, waitForEvent, close } = service;
  return Object.assign(service, {
    queueAction(target, action) {
      const queued = queueAction(target, action);
      line({ kind: "queued", target, action: queued, queuedAt: Date.now() });
      return queued;
    },
    waitForEvent: (predicate, timeoutMs, what) =>
      waitForEvent(predicate, timeoutMs, what).catch((error) => {
        throw error.message.startsWith("timed out") ? gaveUp(error.message) : error;
      }),
    async close() {
      await close();
      log.close();
    },
  });
}

// A real click (XTest) at x, y in the window, which is raised first.
export function clickAt(display, id, x, y) {
  xwin(display, ["click", id, String(Math.round(x)), String(Math.round(y))]);
}

export function pressKey(display, id, keysym) {
  xwin(display, ["key", id, keysym]);
}
