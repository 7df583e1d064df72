'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const {
  SITE, useWorld, visibleSections, withPage, departure, waitForState,
} = require('../harness');

describe('launcher start', () => {
  const env = useWorld();

  it('has the document structure and texts of the page', async () => {
    env.service.hold();
    await withPage(env.world, { clock: true }, async (page) => {
      await page.goto(`${env.launcher.origin}/index.html`);
      const doc = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        charset: document.characterSet,
        viewport: document.querySelector('meta[name="viewport"]').content,
        title: document.title,
        stylesheets: [...document.querySelectorAll('link[rel="stylesheet"]')]
          .map((l) => l.getAttribute('href')),
        scripts: [...document.scripts].map((s) => [s.getAttribute('src'), s.defer]),
        bodyChildren: [...document.body.children].map((e) => e.tagName),
        mainChildren: [...document.querySelector('main').children]
          .map((e) => e.tagName + (e.id ? `#${e.id}` : '') + (e.className ? `.${e.className}` : '')),
        logo: [document.querySelector('img').getAttribute('src'), document.querySelector('img').alt],
        h1: document.querySelector('h1').textContent,
        connecting: [...document.getElementById('connecting').children]
          .map((e) => [e.tagName, e.className, e.getAttribute('aria-hidden'), e.textContent]),
        offline: [...document.getElementById('offline').children]
          .map((e) => [e.tagName, e.id, e.className, e.getAttribute('type'), e.textContent]),
      }));
      assert.deepEqual(doc, {
        lang: 'en',
        charset: 'UTF-8',
        viewport: 'width=device-width, initial-scale=1',
        title: 'VESKOR',
        stylesheets: ['launcher.css'],
        scripts: [['launcher.js', true]],
        bodyChildren: ['MAIN'],
        mainChildren: ['IMG.logo', 'H1', 'SECTION#connecting', 'SECTION#offline'],
        logo: ['logo.svg', ''],
        h1: 'VESKOR',
        connecting: [
          ['DIV', 'spinner', 'true', ''],
          ['P', '', null, 'Connecting to the VESKOR server\u2026'],
        ],
        offline: [
          ['H2', '', '', null, "Can't reach the VESKOR server"],
          ['P', '', '', null, "Check this computer's internet connection. VESKOR opens again by itself when the connection is back."],
          ['BUTTON', 'retry', '', 'button', 'Retry'],
          ['P', 'countdown', 'muted', null, ''],
        ],
      });
      assert.equal(await page.getByRole('button', { name: 'Retry' }).isVisible(), false);
    });
  });

  it('shows the spinner while probing, then replaces itself with the start page', async () => {
    env.service.hold();
    await withPage(env.world, { clock: true }, async (page) => {
      const probes = env.service.healthRequests();
      await page.goto(`${env.launcher.origin}/index.html`);
      await env.service.waitForRequests('/api/health', probes + 1);
      assert.deepEqual(await visibleSections(page), ['connecting']);
      assert.equal(await page.locator('.spinner').isVisible(), true);
      assert.equal(await page.getByText('Connecting to the VESKOR server\u2026').isVisible(), true);
      const lengthOnLauncher = await page.evaluate(() => history.length);

      env.service.release(204);
      assert.equal(await departure(page, env.launcher), `${SITE}/`);
      // Replaced, not added: the launcher's entry is gone.
      assert.equal(await page.evaluate(() => history.length), lengthOnLauncher);
      await page.goBack();
      assert.ok(!page.url().startsWith(env.launcher.origin), `back went to ${page.url()}`);
    });
  });

  it('sends the probe as a no-cors GET of the health address past the cache', async () => {
    env.service.answer();
    await withPage(env.world, {}, async (page) => {
      const probe = page.waitForRequest((r) => r.url() === `${SITE}/api/health`);
      await page.goto(`${env.launcher.origin}/index.html`);
      const request = await probe;
      assert.equal(request.method(), 'GET');
      const headers = await request.allHeaders();
      assert.equal(headers['sec-fetch-mode'], 'no-cors');
      assert.equal(headers['cache-control'], 'no-cache');
      await departure(page, env.launcher);
    });
  });

  for (const status of [200, 204, 404, 500, 503]) {
    it(`counts an answer with status ${status} as reachable`, async () => {
      env.service.answer(status);
      await withPage(env.world, {}, async (page) => {
        await page.goto(`${env.launcher.origin}/index.html`);
        assert.equal(await departure(page, env.launcher), `${SITE}/`);
      });
    });
  }

  it('returns to the page the person was on, leaving no launcher entry behind', async () => {
    env.service.answer();
    await withPage(env.world, { clock: true }, async (page) => {
      const sitePage = `${SITE}/projects/7?tab=keys#device`;
      await page.goto(sitePage);
      const lengthOnSite = await page.evaluate(() => history.length);

      // What the shell's page script does when the engine reports "offline".
      env.service.hold();
      const probes = env.service.healthRequests();
      const launcherPage = `${env.launcher.origin}/index.html`;
      await page.evaluate((base) => {
        location.href = `${base}?offline=1&return=${encodeURIComponent(location.href)}`;
      }, launcherPage);
      await page.waitForURL(`${launcherPage}?offline=1&return=${encodeURIComponent(sitePage)}`);
      await env.service.waitForRequests('/api/health', probes + 1);
      env.service.release();
      assert.equal(await departure(page, env.launcher), sitePage);

      assert.equal(await page.evaluate(() => history.length), lengthOnSite + 1);
      await page.goBack();
      assert.equal(page.url(), sitePage);
      await page.goForward();
      assert.equal(page.url(), sitePage);
    });
  });
});
