'use strict';
const { describe, it, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { ARTIFACTS, useWorld, visibleSections, withPage, waitForState } = require('../harness');

const BRAND = 'rgb(21, 128, 61)';
// The brand colour mixed with transparent, as the engine writes a mixed colour.
function brandMixed(alpha) {
  const channel = (c) => Number((c / 255).toPrecision(6));
  return `color(srgb ${channel(21)} ${channel(128)} ${channel(61)} / ${alpha})`;
}
const PALETTES = {
  light: { background: 'rgb(247, 247, 245)', text: 'rgb(28, 28, 26)', muted: 'rgb(107, 107, 102)', card: 'rgb(255, 255, 255)' },
  dark: { background: 'rgb(20, 20, 19)', text: 'rgb(240, 240, 236)', muted: 'rgb(163, 163, 157)', card: 'rgb(30, 30, 28)' },
};

function styles(page) {
  return page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    const spinner = style('.spinner');
    return {
      colorScheme: style('html').colorScheme,
      background: style('body').backgroundColor,
      text: style('body').color,
      muted: style('#countdown').color,
      card: style('main').backgroundColor,
      button: [style('#retry').backgroundColor, style('#retry').color],
      spinner: [spinner.borderTopColor, spinner.borderRightColor],
    };
  });
}

describe('look of the page', () => {
  const env = useWorld();
  before(() => fs.mkdirSync(ARTIFACTS, { recursive: true }));

  for (const [scheme, palette] of Object.entries(PALETTES)) {
    it(`uses the ${scheme} palette when the system prefers ${scheme}`, async () => {
      env.service.hold();
      await withPage(env.world, { clock: true, colorScheme: scheme }, async (page) => {
        await page.goto(`${env.launcher.origin}/index.html`);
        assert.deepEqual(await styles(page), {
          colorScheme: 'light dark',
          ...palette,
          button: [BRAND, 'rgb(255, 255, 255)'],
          spinner: [BRAND, brandMixed(0.25)],
        });
      });
    });
  }

  const MOTION = [
    { name: 'turns the spinner once every 0.9 s', reducedMotion: 'no-preference', want: ['spin', '0.9s', 'linear', 'infinite', 1] },
    { name: 'keeps the spinner still when reduced motion is asked for', reducedMotion: 'reduce', want: ['none', '0s', 'ease', '1', 0] },
  ];
  for (const motion of MOTION) {
    it(motion.name, async () => {
      env.service.hold();
      await withPage(env.world, { clock: true, reducedMotion: motion.reducedMotion }, async (page) => {
        await page.goto(`${env.launcher.origin}/index.html`);
        const animation = await page.locator('.spinner').evaluate((spinner) => {
          const s = getComputedStyle(spinner);
          return [s.animationName, s.animationDuration, s.animationTimingFunction,
            s.animationIterationCount, spinner.getAnimations().length];
        });
        assert.deepEqual(animation, motion.want);
      });
    });
  }

  const SIZES = [
    { viewport: { width: 1280, height: 800 }, card: 440 },
    { viewport: { width: 400, height: 600 }, card: 368 },
  ];
  for (const size of SIZES) {
    it(`sizes and centres the card in a ${size.viewport.width} px window`, async () => {
      env.service.hold();
      await withPage(env.world, { clock: true }, async (page) => {
        await page.setViewportSize(size.viewport);
        await page.goto(`${env.launcher.origin}/index.html`);
        const box = await page.locator('main').boundingBox();
        assert.equal(box.width, size.card);
        assert.ok(Math.abs(box.x + box.width / 2 - size.viewport.width / 2) <= 0.5, `card at x ${box.x}`);
        assert.ok(Math.abs(box.y + box.height / 2 - size.viewport.height / 2) <= 0.5, `card at y ${box.y}`);
        // Layout sizes: the turning spinner's box on screen is larger.
        const sizes = await page.evaluate(() => ['img.logo', '.spinner']
          .map((selector) => document.querySelector(selector))
          .map((e) => [e.offsetWidth, e.offsetHeight]));
        assert.deepEqual(sizes, [[72, 72], [28, 28]]);
      });
    });
  }

  it('shows the focus ring only for the keyboard, in the mixed brand colour', async () => {
    env.service.reset();
    await withPage(env.world, { clock: true }, async (page) => {
      await page.goto(`${env.launcher.origin}/index.html`);
      await waitForState(page, 'offline');
      await page.keyboard.press('Tab');
      const ring = await page.locator('#retry').evaluate((b) => {
        const s = getComputedStyle(b);
        return [document.activeElement === b, s.outlineStyle, s.outlineWidth, s.outlineColor, s.outlineOffset];
      });
      assert.deepEqual(ring, [true, 'solid', '3px', brandMixed(0.4), '2px']);
    });
  });

  // Pictures for a person to look at: both states in both palettes.
  for (const scheme of Object.keys(PALETTES)) {
    for (const state of ['connecting', 'offline']) {
      it(`screenshot: ${state}, ${scheme}`, async () => {
        if (state === 'offline') env.service.reset();
        else env.service.hold();
        await withPage(env.world, { clock: true, colorScheme: scheme }, async (page) => {
          await page.goto(`${env.launcher.origin}/index.html`);
          await waitForState(page, state);
          await page.waitForLoadState('load');
          assert.deepEqual(await visibleSections(page), [state]);
          const file = path.join(ARTIFACTS, `launcher-${state}-${scheme}.png`);
          await page.screenshot({ path: file, animations: 'disabled' });
          assert.ok(fs.statSync(file).size > 0);
        });
      });
    }
  }
});
