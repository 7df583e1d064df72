// Offline return: a site page that loses the network goes to the launcher
// page and comes back to the same address when the service answers again.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { startSession } from "./session.mjs";
import { screenshot } from "./harness.mjs";
import { networkDown, networkUp } from "./network.mjs";

let session;
after(async () => {
  networkUp();
  await session?.stop();
});

test("losing the network on a site page brings the launcher page, and the page returns", async () => {
  session = await startSession();
  await session.loaded("main", "the start page");
  let mark = session.mark();
  await session.act("main", { kind: "navigate", to: "https://localhost/second.html?step=2#here" });
  await session.loaded("main", "the second page", mark);

  // The page cannot reach the service, and the engine sees the network go.
  mark = session.mark();
  session.service.setHealthy(false);
  networkDown();
  const probing = await session.event((e) => e.kind === "request" && e.path === "/api/health",
    "the launcher page's probe after the network went", mark, 30000);
  screenshot(session.display, "e2e-offline.png");
  assert.equal(session.service.events().filter((e) => e.seq > mark && e.kind === "loaded").length, 0);

  // Back: the probe that the engine's "online" event starts finds the service.
  session.service.setHealthy(true);
  networkUp();
  const back = await session.loaded("main", "the page the window was on, after the network returned", probing.seq, 60000);
  assert.equal(back.url, "https://localhost/second.html?step=2#here");
  const probes = session.service.events().filter((e) => e.seq > probing.seq && e.seq < back.seq && e.path === "/api/health");
  assert.ok(probes.length >= 1, "the launcher probed the service again before returning");
  const location = await session.act("main", { kind: "location" });
  // Start page, second page, launcher page replaced by the second page.
  assert.equal(location.value.historyLength, 3);
});
