'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const {
  BROKEN_HOSTS, SITE, SERVICE_HOST, useWorld, visibleSections, withPage, departure,
  waitForState,
} = require('../harness');

const PROBE = '/api/health';

function countdownText(page) {
  return page.locator('#countdown').textContent();
}

// Counts the page's probes as they start, so that a probe that should not
// happen is seen at once instead of by waiting for it.
function countProbes(page) {
  return page.addInitScript(() => {
    const original = window.fetch;
    window.__probes = 0;
    window.fetch = function (...args) {
      window.__probes += 1;
      return original.apply(this, args);
    };
  });
}

describe('offline state', () => {
  const env = useWorld();

  const FAILURES = [
    { name: 'a connection closed without an answer', host: SERVICE_HOST, setup: () => env.service.reset(), error: 'net::ERR_EMPTY_RESPONSE' },
    { name: 'a refused connection', host: BROKEN_HOSTS.refused, error: 'net::ERR_CONNECTION_REFUSED' },
    { name: 'an unknown host name', host: BROKEN_HOSTS.dns, error: 'net::ERR_NAME_NOT_RESOLVED' },
    { name: 'a failed TLS handshake', host: BROKEN_HOSTS.tls, error: 'net::ERR_SSL_PROTOCOL_ERROR' },
  ];
  for (const failure of FAILURES) {
    it(`shows the offline state on ${failure.name}`, async () => {
      if (failure.setup) failure.setup();
      const brokenLauncher = await env.world.launcher(failure.host);
      await withPage(env.world, { clock: true }, async (page) => {
        const failed = page.waitForEvent('requestfailed', (r) => r.url() === `https://${failure.host}${PROBE}`);
        await page.goto(`${brokenLauncher.origin}/index.html`);
        assert.equal((await failed).failure().errorText, failure.error);
        await waitForState(page, 'offline');
        assert.deepEqual(await visibleSections(page), ['offline']);
        assert.equal(await page.getByRole('heading', { level: 2 }).textContent(), "Can't reach the VESKOR server");
        assert.equal(await page.getByRole('button', { name: 'Retry' }).isVisible(), true);
        assert.equal(await countdownText(page), 'Trying again in 15 s');
      });
    });
  }

  it('counts down from 15 to 1 once a second, then probes again', async () => {
    env.service.reset();
    await withPage(env.world, { clock: true }, async (page) => {
      await countProbes(page);
      await page.goto(`${env.launcher.origin}/index.html`);
      await waitForState(page, 'offline');
      assert.equal(await countdownText(page), 'Trying again in 15 s');

      for (let shown = 14; shown >= 1; shown -= 1) {
        await page.clock.runFor(999);
        assert.equal(await countdownText(page), `Trying again in ${shown + 1} s`);
        await page.clock.runFor(1);
        assert.equal(await countdownText(page), `Trying again in ${shown} s`);
        assert.deepEqual(await visibleSections(page), ['offline']);
      }
      assert.equal(await page.evaluate(() => window.__probes), 1);

      const probes = env.service.healthRequests();
      await page.clock.runFor(1000);
      assert.equal(await page.evaluate(() => window.__probes), 2);
      await env.service.waitForRequests(PROBE, probes + 1);
      // Still down: waiting again, from the top.
      await waitForState(page, 'offline');
      assert.equal(await countdownText(page), 'Trying again in 15 s');

      env.service.answer();
      await page.clock.runFor(15000);
      assert.equal(await departure(page, env.launcher), `${SITE}/`);
    });
  });

  it('probes at once on Retry, and restarts one countdown when that fails', async () => {
    env.service.reset();
    await withPage(env.world, { clock: true }, async (page) => {
      await page.goto(`${env.launcher.origin}/index.html`);
      await waitForState(page, 'offline');
      await page.clock.runFor(5000);
      assert.equal(await countdownText(page), 'Trying again in 10 s');

      const probes = env.service.healthRequests();
      await page.getByRole('button', { name: 'Retry' }).click();
      await env.service.waitForRequests(PROBE, probes + 1);
      await waitForState(page, 'offline');
      assert.equal(await countdownText(page), 'Trying again in 15 s');
      // Two running countdowns would take two seconds off here.
      await page.clock.runFor(1000);
      assert.equal(await countdownText(page), 'Trying again in 14 s');

      env.service.answer();
      await page.getByRole('button', { name: 'Retry' }).click();
      assert.equal(await departure(page, env.launcher), `${SITE}/`);
    });
  });

  it('stops the countdown while a probe runs', async () => {
    env.service.reset();
    await withPage(env.world, { clock: true }, async (page) => {
      await page.goto(`${env.launcher.origin}/index.html`);
      await waitForState(page, 'offline');
      await page.clock.runFor(5000);

      env.service.hold();
      const probes = env.service.healthRequests();
      await page.getByRole('button', { name: 'Retry' }).click();
      await env.service.waitForRequests(PROBE, probes + 1);
      await page.clock.runFor(7999);
      assert.deepEqual(await visibleSections(page), ['connecting']);
      assert.equal(await countdownText(page), 'Trying again in 10 s');

      await page.clock.runFor(1);
      await waitForState(page, 'offline');
      assert.equal(await countdownText(page), 'Trying again in 15 s');
      assert.equal(env.service.healthRequests(), probes + 1);
    });
  });

  it('probes at once when the engine reports the network back', async () => {
    env.service.reset();
    await withPage(env.world, { clock: true }, async (page) => {
      await countProbes(page);
      await page.goto(`${env.launcher.origin}/index.html`);
      await waitForState(page, 'offline');
      await page.clock.runFor(3000);

      // Losing the network on the launcher page changes nothing.
      await page.context().setOffline(true);
      assert.equal(await page.evaluate(() => navigator.onLine), false);
      assert.deepEqual(await visibleSections(page), ['offline']);
      assert.equal(await countdownText(page), 'Trying again in 12 s');
      assert.equal(await page.evaluate(() => window.__probes), 1);

      env.service.answer();
      await page.context().setOffline(false);
      assert.equal(await departure(page, env.launcher), `${SITE}/`);
    });
  });

  it('ignores "online" while a probe runs', async () => {
    env.service.hold();
    await withPage(env.world, { clock: true }, async (page) => {
      await countProbes(page);
      const probes = env.service.healthRequests();
      await page.goto(`${env.launcher.origin}/index.html`);
      await env.service.waitForRequests(PROBE, probes + 1);

      const probesAfterOnline = await page.evaluate(() => {
        window.dispatchEvent(new Event('online'));
        return window.__probes;
      });
      assert.equal(probesAfterOnline, 1);
      assert.deepEqual(await visibleSections(page), ['connecting']);
      assert.equal(await page.getByRole('button', { name: 'Retry' }).isVisible(), false);

      env.service.release();
      assert.equal(await departure(page, env.launcher), `${SITE}/`);
      assert.equal(env.service.healthRequests(), probes + 1);
    });
  });

  const SILENT = [
    { name: 'a service that holds the request', host: SERVICE_HOST, setup: () => env.service.hold() },
    { name: 'a host that accepts and never speaks', host: BROKEN_HOSTS.silent },
  ];
  for (const silent of SILENT) {
    it(`gives up after 8 s on ${silent.name}`, async () => {
      if (silent.setup) silent.setup();
      const silentLauncher = await env.world.launcher(silent.host);
      await withPage(env.world, { clock: true }, async (page) => {
        const probe = page.waitForRequest((r) => r.url() === `https://${silent.host}${PROBE}`);
        await page.goto(`${silentLauncher.origin}/index.html`);
        const request = await probe;
        if (silent.setup) await env.service.waitForRequests(PROBE, 1);

        await page.clock.runFor(7999);
        assert.deepEqual(await visibleSections(page), ['connecting']);
        const aborted = page.waitForEvent('requestfailed', (r) => r === request);
        await page.clock.runFor(1);
        assert.equal((await aborted).failure().errorText, 'net::ERR_ABORTED');
        await waitForState(page, 'offline');
        assert.deepEqual(await visibleSections(page), ['offline']);
        assert.equal(await countdownText(page), 'Trying again in 15 s');
      });
    });
  }
});
