// The demo service over real TLS: a throwaway certificate from openssl, a
// free port, requests with node:https.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { request as httpsRequest } from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startDemoService } from './server.mjs';

const dir = mkdtempSync(path.join(tmpdir(), 'veskor-demo-service-'));
const certFile = path.join(dir, 'tls.pem');
const keyFile = path.join(dir, 'tls.key');
const updates = path.join(dir, 'updates');
const INSTALLER = 'VESKOR_0.3.1_x64-setup.exe';
const installerBytes = Buffer.from('MZ pretend installer \x00\x01\x02');

execFileSync('openssl', [
  'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-days', '1',
  '-subj', '/CN=localhost', '-keyout', keyFile, '-out', certFile,
  '-addext', 'subjectAltName=DNS:localhost,DNS:www.localhost',
], { stdio: 'ignore' });
const ca = readFileSync(certFile);
mkdirSync(path.join(updates, 'sub'), { recursive: true });
writeFileSync(path.join(updates, INSTALLER), installerBytes);
writeFileSync(path.join(updates, '.hidden'), 'hidden');
writeFileSync(path.join(updates, 'sub', 'nested.txt'), 'nested');
writeFileSync(path.join(dir, 'secret.txt'), 'secret next to the updates folder');

const start = (options = {}) =>
  startDemoService({ port: 0, cert: certFile, key: keyFile, updates, longPollMs: 60_000, ...options });

// One request on a fresh connection, so that going offline is never hidden
// by a kept-alive socket. Resolves with status, headers and body text.
function fetchFrom(service, route, { host = 'localhost', method = 'GET', body, signal } = {}) {
  return new Promise((resolve, reject) => {
    const req = httpsRequest(
      { host: '127.0.0.1', port: service.port, path: route, method, headers: { host }, ca, servername: 'localhost', agent: false, signal },
      (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
        res.on('error', reject);
      },
    );
    req.on('error', reject);
    req.end(body);
  });
}

function controlFetch(service, route, { method = 'GET', body } = {}) {
  return new Promise((resolve, reject) => {
    const req = httpRequest({ host: '127.0.0.1', port: service.controlPort, path: route, method, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString();
        resolve({ status: res.statusCode, json: text ? JSON.parse(text) : null });
      });
    });
    req.on('error', reject);
    req.end(body);
  });
}

const report = (service, event, options = {}) =>
  fetchFrom(service, '/e2e/report', { method: 'POST', body: JSON.stringify(event), ...options });

const poll = (service, target, options) =>
  fetchFrom(service, `/e2e/action?target=${encodeURIComponent(target)}`, options).then((r) => JSON.parse(r.body));

// Bounded wait for a state of the service that no event announces.
async function until(condition, what, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

let service;
before(async () => {
  service = await start({ control: 0 });
});
after(async () => {
  await service?.close();
  rmSync(dir, { recursive: true, force: true });
});

describe('routes', () => {
  const html = /^text\/html/;
  const cases = [
    { what: 'health', route: '/api/health', status: 200, type: /^text\/plain/, body: 'ok', cache: 'no-store' },
    { what: 'health on the www host', host: 'www.localhost', route: '/api/health', status: 200, body: 'ok' },
    { what: 'health with the default port in Host', host: 'localhost:443', route: '/api/health', status: 200 },
    { what: 'health with an upper-case Host', host: 'LOCALHOST', route: '/api/health', status: 200 },
    { what: 'start page', route: '/', status: 200, type: html, includes: '<title>VESKOR demo</title>', policy: true },
    { what: 'start page by name', route: '/index.html', status: 200, type: html, includes: '<title>VESKOR demo</title>' },
    { what: 'second page', route: '/second.html', status: 200, type: html, policy: true },
    { what: 'frame page', host: 'www.localhost', route: '/frame.html', status: 200, type: html, policy: true },
    { what: 'stylesheet', route: '/site.css', status: 200, type: /^text\/css/ },
    { what: 'script', route: '/site.js', status: 200, type: /^text\/javascript/ },
    { what: 'page with a query', route: '/second.html?target=x', status: 200, type: html },
    { what: 'missing page', route: '/missing.html', status: 404 },
    { what: 'installer', route: `/desktop/${INSTALLER}`, status: 200, type: /^application\/octet-stream/, bytes: installerBytes },
    { what: 'missing installer', route: '/desktop/other.exe', status: 404 },
    { what: 'dot file of the updates folder', route: '/desktop/.hidden', status: 404 },
    { what: 'file in a sub-folder', route: '/desktop/sub/nested.txt', status: 404 },
    { what: 'encoded sub-folder', route: '/desktop/sub%2Fnested.txt', status: 404 },
    { what: 'updates parent, encoded slash', route: '/desktop/..%2Fsecret.txt', status: 404 },
    { what: 'updates parent, encoded dots', route: '/desktop/%2e%2e%2fsecret.txt', status: 404 },
    { what: 'updates parent, backslash', route: '/desktop/..%5Csecret.txt', status: 404 },
    { what: 'site parent, raw dots', route: '/../server.mjs', status: 404 },
    { what: 'site parent, encoded slash', route: '/..%2fserver.mjs', status: 404 },
    { what: 'site parent, encoded dots', route: '/%2e%2e%2fserver.test.mjs', status: 404 },
    { what: 'NUL in the path', route: '/site.js%00.html', status: 404 },
    { what: 'malformed escape', route: '/%E0%A4%A', status: 404 },
    { what: 'outbound link', route: '/out?to=https%3A%2F%2Fexample.org%2Fa%3Fb%3D1', status: 302, location: 'https://example.org/a?b=1' },
    { what: 'outbound link without an address', route: '/out', status: 400 },
    { what: 'outbound link to a relative address', route: '/out?to=/second.html', status: 400 },
    { what: 'frames page', route: '/frames.html?port=8443', status: 200, type: html, policy: true },
    { what: 'input page', route: '/input.html', status: 200, type: html, policy: true },
    { what: 'POST to a page', route: '/api/health', method: 'POST', status: 405 },
    { what: 'foreign host', host: 'example.org', route: '/api/health', status: 421 },
    { what: 'address as host', host: '127.0.0.1', route: '/', status: 421 },
    { what: 'host with a trailing dot', host: 'localhost.', route: '/', status: 421 },
    { what: 'other sub-domain', host: 'api.localhost', route: '/', status: 421 },
    { what: 'host that only begins like the site', host: 'localhost.example.org', route: '/', status: 421 },
    { what: 'foreign host asking for the manifest', host: 'example.org', route: '/desktop/latest.json', status: 421 },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const res = await fetchFrom(service, c.route, { host: c.host, method: c.method });
      assert.equal(res.status, c.status);
      if (c.type) assert.match(res.headers['content-type'], c.type);
      if (c.body !== undefined) assert.equal(res.body.toString(), c.body);
      if (c.includes) assert.ok(res.body.toString().includes(c.includes));
      if (c.bytes) assert.deepEqual(res.body, c.bytes);
      if (c.cache) assert.equal(res.headers['cache-control'], c.cache);
      if (c.location) assert.equal(res.headers.location, c.location);
      if (c.policy) assert.match(res.headers['content-security-policy'], /default-src 'self'/);
      assert.ok(!res.body.toString().includes('secret next to'), 'nothing outside the folders is served');
    });
  }
});

describe('service host', () => {
  test('a service for another host serves the site as that host and its www. form only', async () => {
    const other = await start({ serviceHost: 'release.example' });
    try {
      for (const [host, status] of [['release.example', 200], ['www.release.example', 200], ['localhost', 421]]) {
        const res = await fetchFrom(other, '/', { host });
        assert.equal(res.status, status, host);
      }
      const page = await fetchFrom(other, '/', { host: 'release.example' });
      assert.match(page.headers['content-security-policy'], /frame-src 'self' https:\/\/release\.example:\* https:\/\/www\.release\.example:\*/);
    } finally {
      await other.close();
    }
  });
});

describe('manifest', () => {
  test('204 without latest.json, the file once it is there, 204 again when it goes', async () => {
    const manifest = JSON.stringify({ version: '0.3.1', platforms: {} });
    assert.equal((await fetchFrom(service, '/desktop/latest.json')).status, 204);
    writeFileSync(path.join(updates, 'latest.json'), manifest);
    const res = await fetchFrom(service, '/desktop/latest.json');
    assert.equal(res.status, 200);
    assert.match(res.headers['content-type'], /^application\/json/);
    assert.equal(res.headers['cache-control'], 'no-store');
    assert.equal(res.body.toString(), manifest);
    unlinkSync(path.join(updates, 'latest.json'));
    assert.equal((await fetchFrom(service, '/desktop/latest.json')).status, 204);
  });

  test('204 and no installers when no updates folder is given', async () => {
    const bare = await start({ updates: null });
    try {
      assert.equal((await fetchFrom(bare, '/desktop/latest.json')).status, 204);
      assert.equal((await fetchFrom(bare, `/desktop/${INSTALLER}`)).status, 404);
    } finally {
      await bare.close();
    }
  });
});

describe('events', () => {
  test('a request outside /e2e/ is recorded with its host and path', async () => {
    await fetchFrom(service, '/api/health?probe=1', { host: 'www.localhost' });
    const event = await service.waitForEvent(
      (e) => e.kind === 'request' && e.path === '/api/health?probe=1',
      1000,
      'the health request',
    );
    assert.equal(event.method, 'GET');
    assert.equal(event.host, 'www.localhost');
  });

  test('a report is recorded as sent, with its sequence number and receive time', async () => {
    const before = Date.now();
    const waiting = service.waitForEvent((e) => e.kind === 'loaded' && e.target === 'report-1', 5000, 'the report');
    const res = await report(service, { kind: 'loaded', target: 'report-1', url: 'https://localhost/', top: true });
    assert.equal(res.status, 204);
    const event = await waiting;
    assert.equal(event.url, 'https://localhost/');
    assert.equal(event.top, true);
    assert.ok(event.receivedAt >= before && event.receivedAt <= Date.now());
    assert.deepEqual(service.events()[event.seq - 1], event);
    // An event that is already there is found at once.
    assert.deepEqual(await service.waitForEvent((e) => e.target === 'report-1', 1, 'the same report'), event);
  });

  test('bad reports are refused and not recorded', async () => {
    const count = service.events().length;
    const cases = [
      { what: 'not JSON', body: 'loaded', status: 400 },
      { what: 'an array', body: '[1]', status: 400 },
      { what: 'null', body: 'null', status: 400 },
      { what: 'too large', body: JSON.stringify({ pad: 'x'.repeat(70 * 1024) }), status: 400 },
    ];
    for (const c of cases) {
      const res = await fetchFrom(service, '/e2e/report', { method: 'POST', body: c.body });
      assert.equal(res.status, c.status, c.what);
    }
    assert.equal((await fetchFrom(service, '/e2e/report')).status, 405);
    assert.equal(service.events().length, count);
  });

  test('a wait that sees nothing fails naming what it waited for', async () => {
    await assert.rejects(service.waitForEvent(() => false, 20, 'the moon to report'), /the moon to report/);
  });

  test('a predicate that throws fails the wait', async () => {
    await report(service, { kind: 'odd' });
    await assert.rejects(
      service.waitForEvent(() => {
        throw new Error('bad predicate');
      }, 1000, 'anything'),
      /bad predicate/,
    );
  });

  test('closing the service ends its waits', async () => {
    const other = await start();
    const waiting = other.waitForEvent(() => false, 60_000, 'a page that never comes');
    await other.close();
    await assert.rejects(waiting, /closed while waiting for a page that never comes/);
  });
});

describe('actions', () => {
  test('an action queued before the page asks is handed over at once, in order, with an id', async () => {
    const first = service.queueAction('queue-1', { kind: 'location' });
    const second = service.queueAction('queue-1', { id: 'mine', kind: 'invoke', command: 'shell_info' });
    assert.match(first.id, /^a\d+$/);
    assert.equal(second.id, 'mine');
    assert.deepEqual(await poll(service, 'queue-1'), first);
    assert.deepEqual(await poll(service, 'queue-1'), second);
  });

  test('a page waiting for an action gets it when it is queued', async () => {
    const answer = poll(service, 'queue-2');
    await until(() => service.heldPolls('queue-2') === 1, 'the poll to be held');
    const action = service.queueAction('queue-2', { kind: 'navigate', to: '/second.html' });
    assert.deepEqual(await answer, action);
    assert.equal(service.heldPolls('queue-2'), 0);
  });

  test('a page gets only the actions of its own target', async () => {
    const quick = await start({ longPollMs: 50 });
    try {
      quick.queueAction('queue-3', { kind: 'location' });
      assert.deepEqual(await poll(quick, 'queue-other'), {});
      assert.equal((await poll(quick, 'queue-3')).kind, 'location');
    } finally {
      await quick.close();
    }
  });

  test('a poll that went away does not swallow the next action', async () => {
    const abort = new AbortController();
    const gone = poll(service, 'queue-4', { signal: abort.signal }).catch((error) => error);
    await until(() => service.heldPolls('queue-4') === 1, 'the poll to be held');
    abort.abort();
    await gone;
    await until(() => service.heldPolls('queue-4') === 0, 'the poll to be dropped');
    const action = service.queueAction('queue-4', { kind: 'location' });
    assert.deepEqual(await poll(service, 'queue-4'), action);
  });

  test('a new page of a target ends the polls of the page before it', async () => {
    const stale = poll(service, 'queue-5');
    await until(() => service.heldPolls('queue-5') === 1, 'the poll to be held');
    await report(service, { kind: 'loaded', target: 'queue-5', url: 'https://localhost/second.html' });
    assert.deepEqual(await stale, {});
    const action = service.queueAction('queue-5', { kind: 'location' });
    assert.deepEqual(await poll(service, 'queue-5'), action);
  });

  test('an action whose poll the page lost is handed again when the page asks again, until its outcome is reported', async () => {
    const pollAgain = (target) =>
      fetchFrom(service, `/e2e/action?target=${encodeURIComponent(target)}&again=1`).then((r) => JSON.parse(r.body));
    const action = service.queueAction('queue-6', { kind: 'location' });
    assert.deepEqual(await poll(service, 'queue-6'), action);
    assert.deepEqual(await pollAgain('queue-6'), action, 'handed again');
    const next = service.queueAction('queue-6', { kind: 'invoke', command: 'shell_info' });
    await report(service, { kind: 'result', target: 'queue-6', id: action.id, ok: true });
    assert.deepEqual(await pollAgain('queue-6'), next, 'the outcome answered it');
  });

  test('a poll without target is refused', async () => {
    assert.equal((await fetchFrom(service, '/e2e/action')).status, 400);
  });
});

describe('offline', () => {
  test('offline refuses connections and cuts open ones; online serves again on the same port', async () => {
    const port = service.port;
    const held = poll(service, 'offline-1').then(
      () => 'answered',
      () => 'cut',
    );
    await until(() => service.heldPolls('offline-1') === 1, 'the poll to be held');

    await service.setOnline(false);
    await service.setOnline(false);
    assert.equal(await held, 'cut');
    await assert.rejects(fetchFrom(service, '/api/health'), { code: 'ECONNREFUSED' });

    await service.setOnline(true);
    assert.equal(service.port, port);
    assert.equal((await fetchFrom(service, '/api/health')).status, 200);
  });
});

describe('control API', () => {
  test('events, actions, offline and online over plain HTTP', async () => {
    const mark = service.events().length;
    await report(service, { kind: 'result', target: 'control-1', id: 'x', ok: true });
    const events = await controlFetch(service, `/events?since=${mark}`);
    assert.equal(events.status, 200);
    assert.deepEqual(events.json.map((e) => e.kind), ['result']);

    const queued = await controlFetch(service, '/actions', {
      method: 'POST',
      body: JSON.stringify({ target: 'control-1', action: { kind: 'location' } }),
    });
    assert.equal(queued.status, 200);
    assert.deepEqual(await poll(service, 'control-1'), queued.json);
    const refused = await controlFetch(service, '/actions', { method: 'POST', body: '{"target": "x"}' });
    assert.equal(refused.status, 400);

    assert.equal((await controlFetch(service, '/offline', { method: 'POST' })).status, 204);
    await assert.rejects(fetchFrom(service, '/api/health'), { code: 'ECONNREFUSED' });
    assert.equal((await controlFetch(service, '/online', { method: 'POST' })).status, 204);
    assert.equal((await fetchFrom(service, '/api/health')).status, 200);

    assert.equal((await controlFetch(service, '/nothing')).status, 404);
  });
});
