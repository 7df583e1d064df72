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

  mark = session.mark();
  session.service.setOnline(false);
  networkDown();
  // The launcher page shows the offline state while the service is away.
  await new Promise((done) => setTimeout(done, 3000));
  screenshot(session.display, "e2e-offline.png");
  assert.equal(session.service.events().filter((e) => e.seq > mark && e.kind === "loaded").length, 0);

  networkUp();
  session.service.setOnline(true);
  const back = await session.loaded("main", "the page the window was on, after the network returned", mark, 40000);
  assert.equal(back.url, "https://localhost/second.html?step=2#here");
  const probe = session.service.events().find((e) => e.seq > mark && e.kind === "request" && e.path === "/api/health");
  assert.ok(probe, "the launcher probed the service before returning");
  const location = await session.act("main", { kind: "location" });
  // Start page, second page, launcher page replaced by the second page.
  assert.equal(location.value.historyLength, 3);
});
