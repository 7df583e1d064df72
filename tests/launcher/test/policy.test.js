'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { SERVICE_HOST, SITE, useWorld, withPage, waitForState } = require('../harness');
const { FILES, startLauncherServer } = require('../server');

const POLICY = "default-src 'self'; connect-src https://veskor.test; img-src 'self' data:; style-src 'self'; script-src 'self'";

describe('content security policy', () => {
  const env = useWorld();

  it('serves each file with its content type and the policy', async () => {
    env.service.hold();
    await withPage(env.world, { clock: true }, async (page) => {
      const responses = new Map();
      page.on('response', (r) => responses.set(new URL(r.url()).pathname, r));
      await page.goto(`${env.launcher.origin}/index.html`);
      await page.waitForLoadState('load');
      for (const [name, type] of FILES) {
        const response = responses.get(name);
        assert.ok(response, `${name} was not loaded`);
        const headers = await response.allHeaders();
        assert.equal(headers['content-type'], type, name);
        assert.equal(headers['content-security-policy'], POLICY, name);
      }
    });
  });

  it('loads only its own four files and the probe, and breaks no rule of the policy', async () => {
    env.service.reset();
    await withPage(env.world, { clock: true }, async (page) => {
      const requested = [];
      page.on('request', (r) => requested.push(r.url()));
      const served = env.launcher.requests.length;
      await page.goto(`${env.launcher.origin}/index.html`);
      await waitForState(page, 'offline');
      await page.waitForLoadState('load');

      const own = [...FILES.keys()].map((name) => `${env.launcher.origin}${name}`);
      assert.deepEqual([...requested].sort(), [...own, `${SITE}/api/health`].sort());
      assert.deepEqual(await page.evaluate(() => window.__violations), []);
      assert.ok(await page.locator('img.logo').evaluate((img) => img.naturalWidth > 0), 'logo not shown');
      // The engine may ask for a favicon on its own; nothing else reaches
      // the server.
      const extra = env.launcher.requests.slice(served).filter((p) => !FILES.has(p));
      assert.ok(extra.every((p) => p === '/favicon.ico'), `also asked for ${extra}`);
    });
  });

  it('blocks inline script and inline style', async () => {
    env.service.hold();
    const probes = env.service.healthRequests();
    // The page as served, policy header included, with inline content added.
    const tampered = await startLauncherServer({
      serviceHost: SERVICE_HOST,
      rewrite: (name, text) => (name !== '/index.html' ? text : text
        .replace('</head>', '<style>h1 { color: rgb(255, 0, 0); }</style></head>')
        .replace('</main>', '</main><p id="styled" style="color: rgb(255, 0, 0)">styled</p>' +
          '<script>document.documentElement.dataset.inline = "ran";</script>' +
          '<img id="pixel" src="data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7">')),
    });
    await withPage(env.world, { clock: true }, async (page) => {
      await page.goto(`${tampered.origin}/index.html`);
      await page.waitForLoadState('load');

      const seen = await page.evaluate(() => ({
        inline: document.documentElement.dataset.inline ?? null,
        h1: getComputedStyle(document.querySelector('h1')).color,
        styled: getComputedStyle(document.getElementById('styled')).color,
        dataImage: document.getElementById('pixel').naturalWidth,
        violations: window.__violations.map((v) => `${v.directive} ${v.blocked}`).sort(),
      }));
      assert.equal(seen.inline, null);
      assert.notEqual(seen.h1, 'rgb(255, 0, 0)');
      assert.notEqual(seen.styled, 'rgb(255, 0, 0)');
      assert.equal(seen.dataImage, 1);
      assert.deepEqual(seen.violations, ['script-src-elem inline', 'style-src-attr inline', 'style-src-elem inline']);
      // The page's own script still runs and its probe is on its way.
      await env.service.waitForRequests('/api/health', probes + 1);
    }).finally(() => tampered.close());
  });

  it('lets the page fetch only from the service host itself', async () => {
    env.service.hold();
    await withPage(env.world, { clock: true }, async (page) => {
      await page.goto(`${env.launcher.origin}/index.html`);
      await page.waitForLoadState('load');
      const outcomes = await page.evaluate(async (urls) => Promise.all(urls.map((url) =>
        fetch(url, { mode: 'no-cors' }).then(() => 'fetched', () => 'refused'))), [
        'https://www.veskor.test/api/health',
        'https://example.test/',
        'http://veskor.test/api/health',
      ]);
      assert.deepEqual(outcomes, ['refused', 'refused', 'refused']);
      const violations = await page.evaluate(() => window.__violations.map((v) => v.directive));
      assert.deepEqual(violations, ['connect-src', 'connect-src', 'connect-src']);
    });
  });
});
