// One running program with its display, profile and demo service, and the
// conversation with its pages through the demo site's page agent.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { startDisplay, makeProfile, startService, startProgram, windows, waitFor, exitOf } from "./harness.mjs";

export async function startSession({ args = [], service = {} } = {}) {
  const display = await startDisplay();
  const profile = makeProfile();
  let demo;
  try {
    demo = await startService(service);
  } catch (error) {
    await display.stop();
    profile.remove();
    throw error;
  }
  const program = startProgram(display.display, profile, args);
  const session = {
    display: display.display,
    profile,
    service: demo,
    program,
    windows: () => windows(display.display),
    mark: () => demo.events().length,
    async event(predicate, what, since = 0, timeoutMs = 60000) {
      return demo.waitForEvent((event) => event.seq > since && predicate(event), timeoutMs, what);
    },
    // Queues an action for a page and waits for its outcome.
    async act(target, action, timeoutMs = 60000) {
      const queued = demo.queueAction(target, action);
      return demo.waitForEvent((event) => event.kind === "result" && event.id === queued.id, timeoutMs,
        `the outcome of ${action.kind} on ${target}`);
    },
    // Waits for the system opener to have been given `link`.
    async opened(link) {
      await waitFor(() => session.profile.opened().includes(link),
        () => `${link} to reach the opener (it has ${JSON.stringify(session.profile.opened())})`);
    },
    // A marker sent to the opener after everything else: when it arrives, any
    // earlier launch would have been recorded before it. Gives what the
    // opener then holds.
    async openerAfterMarker(marker) {
      await session.act("main", { kind: "navigate", to: marker });
      await session.opened(marker);
      return session.profile.opened();
    },
    async loaded(target, what, since = 0, timeoutMs = 90000) {
      return session.event((event) => event.kind === "loaded" && event.target === target, what, since, timeoutMs);
    },
    // The program gets a while to end on SIGTERM before it is killed.
    async stop() {
      display.photograph();
      const program = session.program;
      if (program.child.exitCode === null && program.child.signalCode === null) {
        program.child.kill("SIGTERM");
        await exitOf(program, "the program after SIGTERM", 30000).catch(() => {
          program.child.kill("SIGKILL");
          return program.exited;
        });
      }
      await demo.close();
      await display.stop();
      profile.remove();
    },
  };
  return session;
}

// A P-256 public point (X then Y, base64url) as a PEM public key, and an r||s
// signature as DER, so that OpenSSL can judge the signature.
export function verifyWithOpenssl(publicKey, signature, message, dir) {
  const point = Buffer.from(publicKey, "base64url");
  const spki = Buffer.concat([Buffer.from("3059301306072a8648ce3d020106082a8648ce3d030107034200", "hex"),
    Buffer.from([4]), point]);
  const pem = `-----BEGIN PUBLIC KEY-----\n${spki.toString("base64").match(/.{1,64}/g).join("\n")}\n-----END PUBLIC KEY-----\n`;
  const raw = Buffer.from(signature, "base64url");
  const integer = (bytes) => {
    let start = 0;
    while (start < bytes.length - 1 && bytes[start] === 0) start++;
    let body = bytes.subarray(start);
    if (body[0] & 0x80) body = Buffer.concat([Buffer.from([0]), body]);
    return Buffer.concat([Buffer.from([2, body.length]), body]);
  };
  const sequence = Buffer.concat([integer(raw.subarray(0, 32)), integer(raw.subarray(32))]);
  const der = Buffer.concat([Buffer.from([0x30, sequence.length]), sequence]);
  writeFileSync(join(dir, "pub.pem"), pem);
  writeFileSync(join(dir, "sig.der"), der);
  writeFileSync(join(dir, "message"), message);
  try {
    execFileSync("openssl", ["dgst", "-sha256", "-verify", join(dir, "pub.pem"), "-signature", join(dir, "sig.der"),
      join(dir, "message")], { stdio: "pipe" });
    return true;
  } catch {
    return false;
  }
}

export { waitFor };
