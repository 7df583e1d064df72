"use strict";

// The build writes the service host in; the page, its content security
// policy and the program then name the same host.
const SITE = "https://@VESKOR_SERVICE_HOST@";
const RETRY_SECONDS = 15;
const PROBE_TIMEOUT_MS = 8000;

const SITE_HOST = new URL(SITE).host;

let timer = null;
let busy = false;

// Only addresses on the site origin may be returned to; parsing first
// normalises case and a default port away, as the shell's own site test does.
function target() {
  const wanted = new URLSearchParams(location.search).get("return");
  if (wanted !== null) {
    let url = null;
    try {
      url = new URL(wanted);
    } catch (e) {
      url = null;
    }
    if (url && url.protocol === "https:" &&
        (url.host === SITE_HOST || url.host === "www." + SITE_HOST)) {
      return url.href;
    }
  }
  return SITE + "/";
}

function show(state) {
  const offline = state === "offline";
  document.getElementById("connecting").hidden = offline;
  document.getElementById("offline").hidden = !offline;
}

function stopCountdown() {
  if (timer !== null) {
    clearInterval(timer);
    timer = null;
  }
}

function wait() {
  const countdown = document.getElementById("countdown");
  let remaining = RETRY_SECONDS;
  stopCountdown();
  countdown.textContent = "Trying again in " + remaining + " s";
  timer = setInterval(function () {
    remaining -= 1;
    if (remaining <= 0) {
      check();
    } else {
      countdown.textContent = "Trying again in " + remaining + " s";
    }
  }, 1000);
}

function check() {
  if (busy) {
    return;
  }
  busy = true;
  stopCountdown();
  show("connecting");

  const controller = new AbortController();
  const abort = setTimeout(function () {
    controller.abort();
  }, PROBE_TIMEOUT_MS);

  // The answer is opaque and never read: any answer at all means the
  // service is reachable, even an error status.
  fetch(SITE + "/api/health", {
    mode: "no-cors",
    cache: "no-store",
    signal: controller.signal,
  }).then(function () {
    clearTimeout(abort);
    location.replace(target());
  }, function () {
    clearTimeout(abort);
    busy = false;
    show("offline");
    wait();
  });
}

document.getElementById("retry").addEventListener("click", check);
window.addEventListener("online", check);
check();
