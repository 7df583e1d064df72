// The program on the demo service: start, the page commands, who may call
// them, navigation and new windows, the end of the program.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startSession, verifyWithOpenssl, waitFor } from "./session.mjs";
import { screenshot, closeWindow, exitOf, clickAt } from "./harness.mjs";

const refused = "Command shell_info not allowed by the application's permissions";
let session;

before(async () => {
  session = await startSession();
});
after(async () => {
  await session?.stop();
});

test("starts on the launcher page, which hands over to the site's start page", async () => {
  const probe = await session.event((e) => e.kind === "request" && e.path === "/api/health", "the launcher's probe");
  // The launcher asks the service nothing before its probe.
  const earlier = session.service.events().filter((e) => e.kind === "request" && e.seq < probe.seq);
  assert.deepEqual(earlier.map((e) => e.path), []);
  const loaded = await session.loaded("main", "the site's start page in the main window");
  assert.equal(loaded.url, "https://localhost/");
  assert.equal(loaded.top, true);
  assert.equal(loaded.hasBridge, true);
  const location = await session.act("main", { kind: "location" });
  // The launcher replaced itself: it is not in the history.
  assert.equal(location.value.historyLength, 1);
  const [main] = session.windows();
  assert.equal(main.title, "VESKOR");
  assert.deepEqual([main.width, main.height, main.minWidth, main.minHeight], [1280, 800, 900, 600]);
  screenshot(session.display, "e2e-site.png");
});

test("a site page reads shell information with its keys in order", async () => {
  const result = await session.act("main", { kind: "invoke", command: "shell_info", args: {} });
  assert.equal(result.ok, true, result.error);
  assert.deepEqual(Object.keys(result.value), ["bridge", "appVersion", "platform", "computerName", "deviceId"]);
  assert.equal(result.value.bridge, 1);
  assert.equal(result.value.appVersion, "0.3.0");
  assert.equal(result.value.platform, "windows");
  assert.equal(result.value.computerName, "E2E-HOST");
  assert.match(result.value.deviceId, /^[0-9a-f]{16}$/);
});

test("a site page has a challenge signed, and OpenSSL verifies the signature", async () => {
  const challenge = "e2e challenge \u00e9\u4e2d";
  const result = await session.act("main", { kind: "invoke", command: "device_sign", args: { challenge } });
  assert.equal(result.ok, true, result.error);
  assert.deepEqual(Object.keys(result.value), ["publicKey", "signature", "deviceId", "computerName", "appVersion"]);
  const info = await session.act("main", { kind: "invoke", command: "shell_info", args: {} });
  assert.equal(result.value.deviceId, info.value.deviceId);
  assert.ok(verifyWithOpenssl(result.value.publicKey, result.value.signature, Buffer.from(challenge, "utf8"), session.profile.home));
  assert.ok(!verifyWithOpenssl(result.value.publicKey, result.value.signature, Buffer.from(challenge + " ", "utf8"), session.profile.home));
});

test("commands of any other name are refused by the shell", async () => {
  for (const command of ["Shell_Info", "plugin:event|emit", "open_url", "device_sign "]) {
    const result = await session.act("main", { kind: "invoke", command, args: {} });
    assert.equal(result.ok, false, command);
    assert.equal(result.error, `Command ${command} not allowed by the application's permissions`);
  }
});

test("frames of a site page have no bridge of their own", async () => {
  const other = await session.act("frame-other", { kind: "frame-invoke", command: "device_sign", args: { challenge: "x" } });
  assert.equal(other.ok, false, JSON.stringify(other));
  assert.deepEqual(other.routes.map((r) => [r.route, r.ok]),
    [["window.veskor", false], ["parent.veskor.invoke", false], ["top.postMessage", false]]);
  const same = await session.act("frame-same", { kind: "frame-invoke", command: "device_sign", args: { challenge: "x" } });
  // A same-origin frame is the site's own document: it has no bridge, and
  // reaching into its parent is the parent calling.
  assert.equal(same.routes[0].route, "window.veskor");
  assert.equal(same.routes[0].ok, false);
});

test("site links load in the window; other web, mail and telephone links go to the system", async () => {
  const mark = session.mark();
  await session.act("main", { kind: "navigate", to: "https://www.localhost/second.html?x=1#part" });
  const second = await session.loaded("main", "the www. form of the site", mark);
  assert.equal(second.url, "https://www.localhost/second.html?x=1#part");

  // One at a time: a page's next navigation supersedes one the engine has
  // not yet decided, as in any browser, and that one is never performed.
  // The opener gets no quote or space a handler's command line could split at.
  const external = [
    { to: "http://localhost/", opened: "http://localhost/" },
    { to: "https://example.org/path?q=1", opened: "https://example.org/path?q=1" },
    { to: "mailto:someone@example.org", opened: "mailto:someone@example.org" },
    { to: "tel:+15555550100", opened: "tel:+15555550100" },
    { to: 'mailto:a"b c', opened: "mailto:a%22b%20c" },
  ];
  for (const link of external) {
    await session.act("main", { kind: "navigate", to: link.to });
    await session.opened(link.opened);
  }
  const dropped = ["data:text/html,<p>hi</p>", "file:///etc/hostname", "veskor://account/settings", "ftp://example.org/"];
  for (const to of dropped) {
    await session.act("main", { kind: "navigate", to });
  }
  // Launched after the dropped links: when it arrives, none of them did.
  const marker = "mailto:marker-links@example.org";
  const opened = await session.openerAfterMarker(marker);
  const here = await session.act("main", { kind: "location" });
  assert.equal(here.value.href, "https://www.localhost/second.html?x=1#part");
  assert.deepEqual(opened, [...external.map((link) => link.opened), marker]);
});

test("extra windows and the system's handlers open from a person's click, never from script alone", async () => {
  const mark = session.mark();
  await session.act("main", { kind: "navigate", to: "https://localhost/" });
  await session.loaded("main", "the start page with the window.open buttons", mark);
  const before = session.windows().length;
  const opened = session.profile.opened().length;

  // The page's script alone gets no window, and nothing reaches the system.
  for (const to of ["https://localhost/second.html?target=scripted", "https://example.org/scripted", null]) {
    const result = await session.act("main", { kind: "open", to });
    assert.equal(result.ok, true, result.error);
    assert.equal(result.value.opened, false, `window.open(${to}) by script`);
  }

  const main = session.windows().find((w) => w.width === 1280);
  const clickOn = async (selector) => {
    const place = await session.act("main", { kind: "rect", selector });
    assert.equal(place.ok, true, place.error);
    clickAt(session.display, main.id, place.value.left + place.value.width / 2, place.value.top + place.value.height / 2);
  };
  await clickOn('button[data-open="/second.html?target=opened"]');
  const first = await session.loaded("opened", "the extra window a click opened");
  assert.equal(first.url, "https://localhost/second.html?target=opened");
  await clickOn('button[data-open="https://example.org/"]');
  await waitFor(() => session.profile.opened().length === opened + 1, "the clicked other site to reach the opener");
  assert.equal(session.profile.opened().at(-1), "https://example.org/");
  await clickOn('a[target="_blank"][href="/second.html?target=blank"]');
  await session.loaded("blank", "the extra window a followed link opened");
  const all = await waitFor(() => { const list = session.windows(); return list.length === before + 2 && list; }, "two extra windows");
  const extra = all.filter((w) => w.width === 1100);
  assert.equal(extra.length, 2);
  assert.ok(extra.every((w) => w.height === 800 && w.minWidth === 600 && w.minHeight === 400 && w.title === "VESKOR"));
  assert.ok(!session.profile.opened().some((url) => url.includes("scripted")), "script reached the opener");

  // The grant names the main window only.
  const denied = await session.act("opened", { kind: "invoke", command: "shell_info", args: {} });
  assert.equal(denied.ok, false);
  assert.equal(denied.error, refused);
  const sign = await session.act("blank", { kind: "invoke", command: "device_sign", args: { challenge: "x" } });
  assert.equal(sign.error, "Command device_sign not allowed by the application's permissions");
});

test("closing an extra window leaves the program running; closing the main window ends it with 0", async () => {
  const list = session.windows();
  const extra = list.filter((w) => w.width === 1100);
  const main = list.find((w) => w.width !== 1100);
  closeWindow(session.display, extra[0].id);
  await waitFor(() => session.windows().length === list.length - 1, "the extra window to close");
  assert.equal(session.program.child.exitCode, null);
  closeWindow(session.display, main.id);
  const end = await exitOf(session.program, "the program", 10000);
  assert.equal(end.code, 0, end.stderr);
});
