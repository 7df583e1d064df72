// Local stand-in for the VESKOR service host: the sample site, the health
// probe, the update manifest and installers, and a small protocol through
// which end-to-end tests drive the pages (actions) and watch them (events).
//
// Events: every request outside /e2e/ is recorded as
//   {kind: "request", method, host, path},
// every report a page posts to /e2e/report as its own JSON body, and with
// `logConnections` each TCP connection to the site as {kind: "connection"}
// and each finished TLS handshake as {kind: "tls-ready"}; each event also
// gets `seq` (1, 2, ...) and `receivedAt` (ms since the epoch).
// Actions: queueAction(target, action) hands the action to the next page
// that long-polls /e2e/action?target=<target>; see site/site.js.
import { createReadStream } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { createServer as createHttpServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import path from 'node:path';
import { pipeline } from 'node:stream/promises';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const SITE_DIR = path.join(here, 'site');
const SERVICE_HOST = 'localhost';
const MAX_BODY_BYTES = 64 * 1024;

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.sig': 'text/plain; charset=utf-8',
};

// The site carries no inline script or style; the policy keeps it that way.
// Frames may show either site host on any port, so the page works on a test
// port as well as on 443.
function sitePolicy(siteHosts) {
  return [
    "default-src 'self'",
    "img-src 'self' data:",
    `frame-src 'self' ${siteHosts.map((h) => `https://${h}:*`).join(' ')}`,
    "object-src 'none'",
    "base-uri 'none'",
  ].join('; ');
}

function contentType(file) {
  return CONTENT_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

// The Host header names the site the client meant; any port is accepted so
// that tests can run on a free one.
function isSiteHost(header, siteHosts) {
  const match = /^([^:[\]]+)(?::\d+)?$/.exec(header ?? '');
  return match !== null && siteHosts.includes(match[1].toLowerCase());
}

// `relative` is a decoded request path; null when it leaves `root`.
function insideFolder(root, relative) {
  if (relative.includes('\0')) return null;
  const full = path.resolve(root, `.${path.sep}${relative}`);
  return full.startsWith(root + path.sep) ? full : null;
}

function decodePath(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return null;
  }
}

function send(res, status, type, body = '', headers = {}) {
  res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers });
  res.end(body);
}

async function sendFile(req, res, file, headers = {}) {
  const info = file ? await stat(file).catch(() => null) : null;
  if (!info?.isFile()) return send(res, 404, 'text/plain; charset=utf-8', 'not found\n');
  res.writeHead(200, { 'Content-Type': contentType(file), 'Content-Length': info.size, ...headers });
  if (req.method === 'HEAD') return res.end();
  await pipeline(createReadStream(file), res).catch(() => res.destroy());
}

async function readBody(req) {
  const chunks = [];
  let size = 0;
  for await (const chunk of req) {
    size += chunk.length;
    if (size > MAX_BODY_BYTES) throw new Error('too large');
    chunks.push(chunk);
  }
  return Buffer.concat(chunks).toString('utf8');
}

async function readJsonObject(req) {
  const value = JSON.parse(await readBody(req));
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new Error('not an object');
  return value;
}

function makeEventLog(onEvent) {
  const events = [];
  const listeners = new Set();
  return {
    all: () => events.slice(),
    record(body) {
      const event = { ...body, seq: events.length + 1, receivedAt: Date.now() };
      events.push(event);
      onEvent?.(event);
      for (const listener of [...listeners]) listener(event);
      return event;
    },
    wait(predicate, timeoutMs = 10_000, what = 'an event') {
      return new Promise((resolve, reject) => {
        const finish = (settle, value) => {
          clearTimeout(timer);
          listeners.delete(check);
          settle(value);
        };
        const check = (event) => {
          try {
            if (predicate(event)) finish(resolve, event);
          } catch (error) {
            finish(reject, error);
          }
        };
        const timer = setTimeout(
          () => finish(reject, new Error(`timed out after ${timeoutMs} ms waiting for ${what}`)),
          timeoutMs,
        );
        listeners.add(check);
        check.abandon = () => finish(reject, new Error(`the demo service closed while waiting for ${what}`));
        for (const event of events) {
          check(event);
          if (!listeners.has(check)) break;
        }
      });
    },
    abandonWaits() {
      for (const listener of [...listeners]) listener.abandon?.();
    },
  };
}

// Actions wait per target until a page asks for them; a page that asks when
// none is queued is held open (long poll) so it reacts at once. An action
// stays unanswered until the page reports its outcome; a page whose poll
// failed asks "again" and gets such an action once more, since the answer
// may have gone into the poll the page lost.
function makeActionQueue(longPollMs) {
  const queues = new Map();
  const pollers = new Map();
  const unanswered = new Map();
  let nextId = 1;

  const waitingFor = (target) => {
    if (!pollers.has(target)) pollers.set(target, []);
    return pollers.get(target);
  };
  const drop = (target, poller) => {
    clearTimeout(poller.timer);
    const waiting = waitingFor(target);
    if (waiting.includes(poller)) waiting.splice(waiting.indexOf(poller), 1);
  };
  const answer = (target, poller, body) => {
    drop(target, poller);
    send(poller.res, 200, 'application/json', JSON.stringify(body));
  };
  const hand = (target, res, action) => {
    unanswered.set(target, action);
    send(res, 200, 'application/json', JSON.stringify(action));
  };

  return {
    queue(target, action) {
      const queued = { ...action, id: action.id ?? `a${nextId++}` };
      const poller = waitingFor(target).find((p) => !p.res.destroyed);
      if (poller) {
        drop(target, poller);
        hand(target, poller.res, queued);
      } else {
        queues.set(target, [...(queues.get(target) ?? []), queued]);
      }
      return queued;
    },
    poll(target, res, again = false) {
      if (again && unanswered.has(target)) return hand(target, res, unanswered.get(target));
      const queued = queues.get(target) ?? [];
      if (queued.length > 0) return hand(target, res, queued.shift());
      const poller = { res };
      poller.timer = setTimeout(() => answer(target, poller, {}), longPollMs);
      res.on('close', () => drop(target, poller));
      waitingFor(target).push(poller);
    },
    // A page that reports itself loaded has replaced whatever page polled
    // for its target before; those polls belong to documents that are gone
    // (or, for a second page of the same name, simply poll again).
    release(target) {
      for (const poller of [...waitingFor(target)]) answer(target, poller, {});
    },
    answered(target, id) {
      if (unanswered.get(target)?.id === id) unanswered.delete(target);
    },
    held: (target) => waitingFor(target).length,
  };
}

// Connections are kept per server so that going offline can cut them.
function trackSockets(server) {
  const sockets = new Set();
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return { server, sockets };
}

function listen({ server }, port, address) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, address, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

function stop({ server, sockets }) {
  return new Promise((resolve) => {
    if (!server.listening) return resolve();
    server.close(() => resolve());
    // Open keep-alive and long-poll connections would keep the service
    // reachable; an unreachable service has none.
    for (const socket of sockets) socket.destroy();
  });
}

export async function startDemoService(options = {}) {
  const {
    port = 443,
    host = '127.0.0.1',
    cert,
    key,
    updates = null,
    control = null,
    longPollMs = 10_000,
    onEvent = null,
    logConnections = false,
    // A release build is made for a real host name; tests that run one
    // serve the site under that name.
    serviceHost = SERVICE_HOST,
  } = options;
  const siteHosts = [serviceHost, `www.${serviceHost}`];
  const policy = sitePolicy(siteHosts);
  const tls = { cert: await readFile(cert), key: await readFile(key) };
  const updatesDir = updates ? path.resolve(updates) : null;
  const log = makeEventLog(onEvent);
  const actions = makeActionQueue(longPollMs);

  async function handle(req, res) {
    if (!isSiteHost(req.headers.host, siteHosts)) {
      return send(res, 421, 'text/plain; charset=utf-8', 'misdirected request\n');
    }
    const url = new URL(req.url, `https://${serviceHost}`);
    const route = url.pathname;

    if (route === '/e2e/report') {
      if (req.method !== 'POST') return send(res, 405, 'text/plain; charset=utf-8', 'POST only\n');
      const body = await readJsonObject(req).catch(() => null);
      if (!body) return send(res, 400, 'text/plain; charset=utf-8', 'a JSON object is expected\n');
      if (body.kind === 'loaded' && typeof body.target === 'string') actions.release(body.target);
      if (body.kind === 'result' && typeof body.target === 'string') actions.answered(body.target, body.id);
      log.record(body);
      return send(res, 204, 'text/plain');
    }
    if (route === '/e2e/action') {
      const target = url.searchParams.get('target');
      if (!target) return send(res, 400, 'text/plain; charset=utf-8', 'target is required\n');
      return actions.poll(target, res, url.searchParams.get('again') === '1');
    }

    log.record({ kind: 'request', method: req.method, host: req.headers.host, path: url.pathname + url.search });
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      return send(res, 405, 'text/plain; charset=utf-8', 'GET only\n', { Allow: 'GET, HEAD' });
    }
    if (route === '/api/health') {
      // An unhealthy service is seen asking, and looks unreachable to the asker.
      if (!healthy) return req.socket.destroy();
      return send(res, 200, 'text/plain; charset=utf-8', 'ok');
    }
    if (route === '/out') {
      // The site's links to other sites pass through here, as on many sites.
      let to;
      try {
        to = new URL(url.searchParams.get('to') ?? '').href;
      } catch {
        return send(res, 400, 'text/plain; charset=utf-8', 'an absolute address is expected in "to"\n');
      }
      return send(res, 302, 'text/plain; charset=utf-8', '', { Location: to });
    }
    if (route === '/desktop/latest.json') {
      const manifest = updatesDir && path.join(updatesDir, 'latest.json');
      const present = manifest && (await stat(manifest).catch(() => null))?.isFile();
      if (!present) return send(res, 204, 'text/plain');
      return sendFile(req, res, manifest, { 'Cache-Control': 'no-store' });
    }
    if (route.startsWith('/desktop/')) {
      // Only plain file names of the updates folder: no folders, no dot files.
      const name = decodePath(route.slice('/desktop/'.length));
      const plain = name && !name.startsWith('.') && !/[/\\\0]/.test(name);
      return sendFile(req, res, plain && updatesDir ? path.join(updatesDir, name) : null, { 'Cache-Control': 'no-store' });
    }

    const relative = decodePath(route.endsWith('/') ? `${route}index.html` : route);
    const file = relative === null ? null : insideFolder(SITE_DIR, relative);
    const headers = { 'Cache-Control': 'no-cache' };
    if (file?.endsWith('.html')) headers['Content-Security-Policy'] = policy;
    return sendFile(req, res, file, headers);
  }

  const site = trackSockets(
    createHttpsServer(tls, (req, res) =>
      handle(req, res).catch(() => (res.headersSent ? res.destroy() : send(res, 500, 'text/plain', 'error\n'))),
    ),
  );
  if (logConnections) {
    site.server.on('connection', () => log.record({ kind: 'connection' }));
    site.server.on('secureConnection', () => log.record({ kind: 'tls-ready' }));
  }
  let sitePort = port;
  let online = false;
  let healthy = true;

  async function setOnline(wanted) {
    if (wanted === online) return;
    online = wanted;
    try {
      if (wanted) sitePort = await listen(site, sitePort, host);
      else await stop(site);
    } catch (error) {
      online = !wanted;
      throw error;
    }
  }

  await setOnline(true);

  let controlServer = null;
  let controlPort = null;
  if (control !== null && control !== undefined) {
    controlServer = trackSockets(createHttpServer((req, res) => handleControl(req, res).catch(() => res.destroy())));
    controlPort = await listen(controlServer, control, '127.0.0.1');
  }

  const service = {
    get port() {
      return sitePort;
    },
    get controlPort() {
      return controlPort;
    },
    setOnline,
    // While unhealthy the health check's connection is cut (and recorded).
    setHealthy: (wanted) => {
      healthy = wanted;
    },
    events: () => log.all(),
    waitForEvent: (predicate, timeoutMs, what) => log.wait(predicate, timeoutMs, what),
    queueAction: (target, action) => actions.queue(target, action),
    // How many pages wait for an action of `target` right now.
    heldPolls: (target) => actions.held(target),
    async close() {
      log.abandonWaits();
      online = false;
      await Promise.all([stop(site), controlServer && stop(controlServer)]);
    },
  };

  // Plain HTTP on the loopback only, for a developer or a test driving the
  // CLI from another process.
  async function handleControl(req, res) {
    const url = new URL(req.url, 'http://127.0.0.1');
    const json = (status, value) => send(res, status, 'application/json', JSON.stringify(value));
    const route = `${req.method} ${url.pathname}`;
    if (route === 'GET /events') {
      const since = Number(url.searchParams.get('since') ?? 0);
      return json(200, service.events().filter((event) => event.seq > since));
    }
    if (route === 'POST /offline' || route === 'POST /online') {
      await setOnline(route === 'POST /online');
      return send(res, 204, 'text/plain');
    }
    if (route === 'POST /actions') {
      const body = await readJsonObject(req).catch(() => null);
      if (!body || typeof body.target !== 'string' || typeof body.action !== 'object' || body.action === null) {
        return json(400, { error: 'expected {"target": "...", "action": {...}}' });
      }
      return json(200, service.queueAction(body.target, body.action));
    }
    return json(404, { error: 'unknown control route' });
  }

  return service;
}

async function main() {
  const repo = path.resolve(here, '..', '..');
  const { values } = parseArgs({
    options: {
      port: { type: 'string', default: '443' },
      host: { type: 'string', default: '127.0.0.1' },
      cert: { type: 'string', default: path.join(repo, 'build/dev/tls.pem') },
      key: { type: 'string', default: path.join(repo, 'build/dev/tls.key') },
      control: { type: 'string' },
      updates: { type: 'string' },
      'service-host': { type: 'string', default: SERVICE_HOST },
      'log-connections': { type: 'boolean', default: false },
    },
  });
  const service = await startDemoService({
    port: Number(values.port),
    host: values.host,
    cert: values.cert,
    key: values.key,
    updates: values.updates ?? null,
    serviceHost: values['service-host'],
    logConnections: values['log-connections'],
    control: values.control === undefined ? null : Number(values.control),
    // A developer watches the pages' reports and the program's requests here.
    onEvent: (event) => console.log(JSON.stringify(event)),
  });
  const controlNote = service.controlPort === null ? '' : `, control http://127.0.0.1:${service.controlPort}/`;
  console.log(`demo service: https://${values['service-host']}:${service.port}/ on ${values.host}${controlNote}`);
  const quit = () => service.close().then(() => process.exit(0));
  process.once('SIGINT', quit);
  process.once('SIGTERM', quit);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    const hint = error.code === 'ENOENT' ? ' (tools/dev-secrets build/dev makes the certificate)' : '';
    console.error(`demo service: ${error.message}${hint}`);
    process.exit(1);
  });
}
