'use strict';
// Serves the four launcher files the way the shell does: with the content
// security policy of the packaged pages, the content types by extension and
// the service host written into the files as the build writes it.
// Also runnable by hand: node server.js [service-host] [port]

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const ASSETS = path.resolve(__dirname, '../../assets/launcher');
const HOST_MARK = /@VESKOR_SERVICE_HOST@/g;

const FILES = new Map([
  ['/index.html', 'text/html'],
  ['/launcher.css', 'text/css'],
  ['/launcher.js', 'text/javascript'],
  ['/logo.svg', 'image/svg+xml'],
]);

function contentSecurityPolicy(serviceHost) {
  return [
    "default-src 'self'",
    `connect-src https://${serviceHost}`,
    "img-src 'self' data:",
    "style-src 'self'",
    "script-src 'self'",
  ].join('; ');
}

function loadFiles(serviceHost, rewrite) {
  const bodies = new Map();
  for (const name of FILES.keys()) {
    const text = fs.readFileSync(path.join(ASSETS, name), 'utf8').replace(HOST_MARK, serviceHost);
    bodies.set(name, Buffer.from(rewrite(name, text), 'utf8'));
  }
  return bodies;
}

// Resolves to { origin, policy, requests, close() }; requests lists the
// paths asked for, in order. `rewrite(name, text)` lets a test change a file
// as it would be served.
function startLauncherServer({ serviceHost, port = 0, rewrite = (name, text) => text }) {
  const bodies = loadFiles(serviceHost, rewrite);
  const policy = contentSecurityPolicy(serviceHost);
  const requests = [];
  const server = http.createServer((req, res) => {
    const pathname = new URL(req.url, 'http://launcher').pathname;
    requests.push(pathname);
    const body = bodies.get(pathname);
    if (!body || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, {
      'Content-Type': FILES.get(pathname),
      'Content-Length': body.length,
      'Content-Security-Policy': policy,
      'Cache-Control': 'no-store',
    });
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({
        origin,
        policy,
        requests,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(() => done());
        }),
      });
    });
  });
}

module.exports = { FILES, contentSecurityPolicy, startLauncherServer };

if (require.main === module) {
  const serviceHost = process.argv[2] || 'localhost';
  const port = Number(process.argv[3] || 0);
  startLauncherServer({ serviceHost, port }).then((server) => {
    console.log(`launcher page for ${serviceHost}: ${server.origin}/index.html`);
  });
}
