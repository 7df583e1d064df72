'use strict';
// A stand-in for the service host over real TLS. What /api/health does is
// switched by the test: answer, hold the request open, or drop the
// connection unanswered. Every other path answers with a small site page.

const https = require('node:https');
const { EventEmitter } = require('node:events');

const SITE_PAGE = '<!DOCTYPE html><html lang="en"><title>site</title><p>site page</p></html>';

function startService({ key, cert }) {
  const events = new EventEmitter();
  const requests = [];
  const held = [];
  const sockets = new Set();
  let health = { kind: 'answer', status: 204 };

  const server = https.createServer({ key, cert }, (req, res) => {
    const entry = { method: req.method, host: req.headers.host, url: req.url };
    requests.push(entry);
    events.emit('request', entry);
    // A fresh connection per request: a dropped one is then never retried by
    // the engine as a stale reused socket, so one probe is one request here.
    res.setHeader('Connection', 'close');
    if (req.url !== '/api/health') {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end(SITE_PAGE);
      return;
    }
    if (health.kind === 'reset') {
      req.socket.destroy();
    } else if (health.kind === 'hold') {
      held.push(res);
    } else {
      res.writeHead(health.status, { 'Content-Type': 'text/plain' });
      res.end();
    }
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({
      port: server.address().port,
      requests,
      healthRequests: () => requests.filter((r) => r.url === '/api/health').length,
      answer(status = 204) { health = { kind: 'answer', status }; },
      hold() { health = { kind: 'hold' }; },
      reset() { health = { kind: 'reset' }; },
      // Answers every held probe.
      release(status = 204) {
        for (const res of held.splice(0)) {
          res.writeHead(status, { 'Content-Type': 'text/plain' });
          res.end();
        }
      },
      // Waits until the service has seen `count` requests for `url` in all.
      waitForRequests(url, count, timeoutMs = 10000) {
        const seen = () => requests.filter((r) => r.url === url).length;
        if (seen() >= count) return Promise.resolve();
        return new Promise((done, fail) => {
          const onRequest = () => {
            if (seen() >= count) {
              clearTimeout(bound);
              events.off('request', onRequest);
              done();
            }
          };
          const bound = setTimeout(() => {
            events.off('request', onRequest);
            fail(new Error(`service saw ${seen()} requests for ${url}, waited for ${count}`));
          }, timeoutMs);
          events.on('request', onRequest);
        });
      },
      close: () => new Promise((done) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => done());
      }),
    }));
  });
}

module.exports = { startService };
