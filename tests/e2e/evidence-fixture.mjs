// A test file that evidence.test.mjs runs on its own: with
// VESKOR_FIXTURE_FAIL=1 its first test gives up waiting, as a test on a
// slow or broken run would.
import { test } from "node:test";
import { startSession } from "./session.mjs";

test("waits for the start page, then for what never comes", async () => {
  const session = await startSession();
  try {
    await session.loaded("main", "the start page");
    if (process.env.VESKOR_FIXTURE_FAIL === "1") {
      await session.event(() => false, "a sign that never comes", 0, 500);
    }
  } finally {
    await session.stop();
  }
});

test("passes without a display", () => {});
