'use strict';
// The world the launcher page is tested in: Debian's Chromium driven by
// Playwright, the launcher files served from loopback, and the service host
// and its failure modes mapped to loopback servers by the engine's own host
// resolver, so the probe is a real https request checked by the real policy.

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { before, after } = require('node:test');
const { chromium } = require('playwright-core');
const { startLauncherServer } = require('./server');
const { startService } = require('./service');

const SERVICE_HOST = 'veskor.test';
const SITE = `https://${SERVICE_HOST}`;
// Service hosts of launcher builds whose probe meets a broken network.
const BROKEN_HOSTS = {
  refused: 'refused.veskor.test',
  dns: 'missing.veskor.test',
  tls: 'garbage.veskor.test',
  silent: 'silent.veskor.test',
};
const CHROMIUM = process.env.VESKOR_CHROMIUM || '/usr/bin/chromium';
const ARTIFACTS = process.env.VESKOR_ARTIFACTS_DIR || path.join(__dirname, 'out');
const WAIT_MS = 10000;

function makeCertificate(dir) {
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1',
    '-nodes', '-days', '2', '-subj', `/CN=${SERVICE_HOST}`,
    '-addext', `subjectAltName=DNS:${SERVICE_HOST},DNS:www.${SERVICE_HOST}`,
    '-keyout', key, '-out', cert,
  ], { stdio: 'ignore' });
  return { key: fs.readFileSync(key), cert: fs.readFileSync(cert) };
}

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server.address().port));
  });
}

// A port on which nothing listens: taken, then given back.
async function closedPort() {
  const server = net.createServer();
  const port = await listen(server);
  await new Promise((done) => server.close(done));
  return port;
}

// A plain TCP server whose connections are all cut when it closes.
async function startRawServer(onSocket) {
  const sockets = new Set();
  const server = net.createServer((socket) => {
    sockets.add(socket);
    socket.on('error', () => {});
    socket.on('close', () => sockets.delete(socket));
    onSocket(socket);
  });
  const port = await listen(server);
  return {
    port,
    close: () => new Promise((done) => {
      for (const socket of sockets) socket.destroy();
      server.close(() => done());
    }),
  };
}

async function startWorld() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'veskor-launcher-'));
  const service = await startService(makeCertificate(tmp));
  // Accepts and never says a word, not even the TLS handshake.
  const silent = await startRawServer(() => {});
  // Answers a TLS hello with plain text and hangs up.
  const garbage = await startRawServer((socket) => socket.end('HTTP/1.1 400 Not TLS\r\n\r\n'));
  const refusedPort = await closedPort();

  const rules = [
    `MAP ${SERVICE_HOST} 127.0.0.1:${service.port}`,
    `MAP www.${SERVICE_HOST} 127.0.0.1:${service.port}`,
    `MAP ${BROKEN_HOSTS.refused} 127.0.0.1:${refusedPort}`,
    `MAP ${BROKEN_HOSTS.tls} 127.0.0.1:${garbage.port}`,
    `MAP ${BROKEN_HOSTS.silent} 127.0.0.1:${silent.port}`,
    // Nothing else resolves, so no test can reach past this machine.
    'MAP * ~NOTFOUND',
    'EXCLUDE 127.0.0.1',
  ].join(', ');

  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    chromiumSandbox: false,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      `--host-resolver-rules=${rules}`,
    ],
  });

  const launchers = new Map();
  async function launcher(serviceHost = SERVICE_HOST) {
    if (!launchers.has(serviceHost)) {
      launchers.set(serviceHost, await startLauncherServer({ serviceHost }));
    }
    return launchers.get(serviceHost);
  }

  // A fresh browser context per test: its own history, clock and media.
  // Every policy violation the engine reports is kept on the page.
  async function newPage(options = {}) {
    const context = await browser.newContext({
      ignoreHTTPSErrors: true,
      viewport: { width: 1280, height: 800 },
      colorScheme: options.colorScheme || 'light',
      reducedMotion: options.reducedMotion || 'no-preference',
    });
    context.setDefaultTimeout(WAIT_MS);
    await context.addInitScript(() => {
      window.__violations = [];
      document.addEventListener('securitypolicyviolation', (e) => {
        window.__violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI });
      });
    });
    const page = await context.newPage();
    if (options.clock) {
      // Frozen time: timers fire only when a test moves the clock.
      await page.clock.install({ time: 0 });
      await page.clock.pauseAt(1000);
    }
    return page;
  }

  async function close() {
    await browser.close();
    for (const server of launchers.values()) await server.close();
    await Promise.all([service.close(), silent.close(), garbage.close()]);
    fs.rmSync(tmp, { recursive: true, force: true });
  }

  return { browser, service, launcher, newPage, close };
}

// Open sections of the page, as a person sees them.
function visibleSections(page) {
  return page.evaluate(() => ['connecting', 'offline']
    .filter((id) => !document.getElementById(id).hidden &&
      getComputedStyle(document.getElementById(id)).display !== 'none'));
}


// Runs `body` with a fresh page and closes its context whatever happens.
async function withPage(world, options, body) {
  const page = await world.newPage(options);
  try {
    return await body(page);
  } finally {
    await page.context().close();
  }
}

// Waits until the page has left the launcher and says where it went.
async function departure(page, launcher) {
  await page.waitForURL((url) => !url.href.startsWith(launcher.origin));
  return page.url();
}

async function waitForState(page, id) {
  await page.locator(`#${id}`).waitFor({ state: 'visible' });
}

// One world for the tests of the calling suite: started before the first,
// stopped after the last. Its fields are there once the tests run.
function useWorld() {
  const env = {};
  before(async () => {
    env.world = await startWorld();
    env.service = env.world.service;
    env.launcher = await env.world.launcher();
  });
  after(() => env.world.close());
  return env;
}

module.exports = {
  ARTIFACTS,
  BROKEN_HOSTS,
  SERVICE_HOST,
  SITE,
  departure,
  startWorld,
  useWorld,
  visibleSections,
  waitForState,
  withPage,
};
