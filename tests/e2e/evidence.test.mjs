// A failing end-to-end test leaves what explains it; a passing run leaves
// nothing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const fixture = join(dirname(fileURLToPath(import.meta.url)), "evidence-fixture.mjs");

function runFixture(fail) {
  const artifacts = mkdtempSync(join(tmpdir(), "veskor-evidence-"));
  // Without the runner's own marker, or the inner run would report to ours.
  const { NODE_TEST_CONTEXT, ...env } = process.env;
  const run = spawnSync(process.execPath, ["--test", fixture], {
    env: { ...env, VESKOR_ARTIFACTS_DIR: artifacts, VESKOR_FIXTURE_FAIL: fail ? "1" : "0" },
    encoding: "utf8",
    timeout: 300000,
  });
  return { ...run, artifacts, folder: join(artifacts, "e2e", "evidence-fixture") };
}

test("a test that gives up keeps the program's output, the service's log and screenshots", () => {
  const run = runFixture(true);
  try {
    assert.notEqual(run.status, 0, run.stdout);
    assert.match(run.stdout, /timed out after 500 ms waiting for a sign that never comes \(evidence in /);
    assert.deepEqual(readdirSync(run.folder), ["waits-for-the-start-page-then-for-what-never-comes"]);
    const kept = join(run.folder, "waits-for-the-start-page-then-for-what-never-comes");
    const files = readdirSync(kept).sort();
    assert.deepEqual(files.map((name) => name.replace(/\d+/, "N")),
      ["end-N.png", "program-N.log", "service.jsonl", "timeout-N.png"]);
    const programLog = readFileSync(join(kept, files[1]), "utf8");
    assert.match(programLog, /started on :\d+: \[\]\n/);
    assert.match(programLog, /ended: code \S+, signal \S+\n$/);
    const service = readFileSync(join(kept, "service.jsonl"), "utf8").trim().split("\n").map((line) => JSON.parse(line));
    assert.ok(service.some((e) => e.kind === "request" && e.path === "/api/health"), "the launcher's probe is in the log");
    assert.ok(service.some((e) => e.kind === "loaded" && e.target === "main"), "the start page's report is in the log");
    for (const picture of [files[0], files[3]]) {
      assert.deepEqual([...readFileSync(join(kept, picture)).subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    }
  } finally {
    rmSync(run.artifacts, { recursive: true, force: true });
  }
});

test("a file whose tests all pass leaves no evidence", () => {
  const run = runFixture(false);
  try {
    assert.equal(run.status, 0, run.stdout);
    assert.equal(existsSync(run.folder), false);
  } finally {
    rmSync(run.artifacts, { recursive: true, force: true });
  }
});
