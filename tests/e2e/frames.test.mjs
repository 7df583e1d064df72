// Frames of another origin on a site page: they load as the page asks, never
// reach the system opener and never get the bridge; the window's own
// navigations still meet the navigation rule.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startSession } from "./session.mjs";
import { clickAt, startService } from "./harness.mjs";

const framePort = 8443;
const wall = Array.from({ length: 6 }, (_, i) => `main-wall-${i + 1}`);
let session;
let frames;

before(async () => {
  session = await startSession();
  // Another origin for the frames: the same certificate, another port.
  frames = await startService({ port: framePort });
  await session.loaded("main", "the site's start page");
});
after(async () => {
  await frames?.close();
  await session?.stop();
});

const frameLoaded = (target, since = 0) =>
  frames.waitForEvent((e) => e.seq > since && e.kind === "loaded" && e.target === target, 30000, `frame ${target} to load`);

test("frames of another origin load in place, without the bridge and without the opener", async () => {
  const mark = session.mark();
  await session.act("main", { kind: "navigate", to: `https://localhost/frames.html?port=${framePort}` });
  const page = await session.loaded("main", "the page with frames", mark);
  assert.equal(page.url, `https://localhost/frames.html?port=${framePort}`);

  const loaded = await Promise.all(wall.map((target) => frameLoaded(target)));
  for (const event of loaded) {
    assert.equal(event.url, `https://localhost:${framePort}/frame.html?target=${event.target}`);
    assert.equal(event.top, false);
    assert.equal(event.hasBridge, false, `${event.target} has no bridge`);
  }

  // A frame goes on to another page of its own origin, another to a mail address.
  const since = frames.events().length;
  frames.queueAction(wall[0], { kind: "navigate", to: `https://localhost:${framePort}/frame.html?target=moved` });
  const moved = await frameLoaded("moved", since);
  assert.equal(moved.hasBridge, false);
  frames.queueAction(wall[1], { kind: "navigate", to: "mailto:frame@example.org" });
  await frames.waitForEvent((e) => e.kind === "result" && e.target === wall[1], 20000, "the mail link in a frame");

  const here = await session.act("main", { kind: "location" });
  assert.equal(here.value.href, `https://localhost/frames.html?port=${framePort}`);
  assert.deepEqual(await session.openerAfterMarker("mailto:marker-frames@example.org"), ["mailto:marker-frames@example.org"]);
});

test("the window itself still hands other sites to the system, also after a redirect of the site", async () => {
  const earlier = session.profile.opened().length;
  const cases = [
    { to: `https://localhost:${framePort}/frame.html?target=top`, opened: `https://localhost:${framePort}/frame.html?target=top` },
    { to: "https://localhost/out?to=https%3A%2F%2Fexample.org%2Fredirected", opened: "https://example.org/redirected" },
  ];
  for (const c of cases) {
    await session.act("main", { kind: "navigate", to: c.to });
    await session.opened(c.opened);
  }
  const here = await session.act("main", { kind: "location" });
  assert.equal(here.value.href, `https://localhost/frames.html?port=${framePort}`, "the window stays on its page");
  assert.deepEqual(session.profile.opened().slice(earlier).sort(), cases.map((c) => c.opened).sort());
  assert.ok(!frames.events().some((e) => e.kind === "loaded" && e.target === "top"), "nothing loaded at top level");
});

test("script in a frame of another origin opens no window and reaches no system handler", async () => {
  const windowsBefore = session.windows().length;
  const earlier = session.profile.opened().length;
  const asked = [
    [wall[2], { kind: "open", to: "https://example.org/frame-open" }],
    [wall[2], { kind: "open", to: "mailto:frame-open@example.org" }],
    [wall[2], { kind: "open", to: "https://localhost/second.html?target=frame-open" }],
    [wall[3], { kind: "submit-top", to: "https://example.org/frame-submit" }],
    [wall[4], { kind: "click-top", to: "https://example.org/frame-click" }],
    [wall[5], { kind: "click-top", to: "tel:+15555550199" }],
  ];
  for (const [target, action] of asked) {
    const since = frames.events().length;
    frames.queueAction(target, action);
    await frames.waitForEvent((e) => e.seq > since && e.kind === "result" && e.target === target, 20000,
      `${action.kind} ${action.to} in ${target}`);
  }
  const opened = await session.openerAfterMarker("mailto:marker-frame-script@example.org");
  assert.deepEqual(opened.slice(earlier), ["mailto:marker-frame-script@example.org"]);
  assert.equal(session.windows().length, windowsBefore, "a frame's script opened a window");
  const here = await session.act("main", { kind: "location" });
  assert.equal(here.value.href, `https://localhost/frames.html?port=${framePort}`);
});

test("a link a person follows on the window's page goes to the system, and the page's requests go on", async () => {
  const mark = session.mark();
  await session.act("main", { kind: "navigate", to: "https://localhost/" });
  await session.loaded("main", "the start page", mark);
  const link = await session.act("main", { kind: "rect", selector: '#links a[href="https://example.org/"]' });
  assert.equal(link.ok, true, link.error);
  const failures = (await session.act("main", { kind: "location" })).value.pollFailures;
  const main = session.windows().find((w) => w.title === "VESKOR");
  clickAt(session.display, main.id, link.value.left + link.value.width / 2, link.value.top + link.value.height / 2);
  await session.opened("https://example.org/");
  const here = await session.act("main", { kind: "location" });
  assert.equal(here.value.href, "https://localhost/");
  assert.equal(here.value.pollFailures, failures, "the window never set out to leave the page");
});
