// The private network namespace's default route: taking it away makes the
// engine report the network as gone ("offline"), putting it back "online".
import { execFileSync } from "node:child_process";

export function networkDown() {
  execFileSync("ip", ["link", "set", "veskor0", "down"]);
}

export function networkUp() {
  execFileSync("ip", ["link", "set", "veskor0", "up"]);
  try {
    execFileSync("ip", ["route", "add", "default", "via", "10.203.0.2", "dev", "veskor0"], { stdio: "pipe" });
  } catch {
    // Already there.
  }
}
