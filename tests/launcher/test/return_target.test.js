'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { SITE, useWorld, withPage, departure } = require('../harness');

const START = `${SITE}/`;
const KEPT = 'https://www.veskor.test/projects/42/edit?tab=keys&q=a%20b#device';

// `query` is the launcher's own query; `ret` is encoded into it as the
// shell's page script does.
const CASES = [
  { name: 'www form keeps path, query and fragment', ret: KEPT, want: KEPT },
  { name: 'service host itself', ret: `${SITE}/account`, want: `${SITE}/account` },
  { name: 'explicit port 443 is dropped', ret: 'https://veskor.test:443/account?x=1', want: `${SITE}/account?x=1` },
  { name: 'port 443 on the www form is dropped', ret: 'https://www.veskor.test:443/', want: 'https://www.veskor.test/' },
  { name: 'upper-case host is normalised', ret: 'https://WWW.Veskor.TEST/Path', want: 'https://www.veskor.test/Path' },
  { name: 'scheme http', ret: 'http://veskor.test/account', want: START },
  { name: 'port 8443', ret: 'https://veskor.test:8443/account', want: START },
  { name: 'other host', ret: 'https://example.test/account', want: START },
  { name: 'host ending in the service host', ret: 'https://evilveskor.test/', want: START },
  { name: 'service host under another host', ret: 'https://veskor.test.example.test/', want: START },
  { name: 'other sub-domain', ret: 'https://api.veskor.test/', want: START },
  { name: 'www twice', ret: 'https://www.www.veskor.test/', want: START },
  { name: 'trailing dot', ret: 'https://veskor.test./', want: START },
  { name: 'IP address', ret: 'https://127.0.0.1/', want: START },
  { name: 'garbage', ret: 'not a url at all', want: START },
  { name: 'path only', ret: '/account', want: START },
  { name: 'scheme-relative', ret: '//veskor.test/account', want: START },
  { name: 'javascript', ret: 'javascript:alert(1)', want: START },
  { name: 'empty return', ret: '', want: START },
  { name: 'no return', query: '', want: START },
  { name: 'offline marker alone', query: '?offline=1', want: START },
  { name: 'return unencoded, cut at its own query', query: `?offline=1&return=${SITE}/a?b=1&c=2`, want: `${SITE}/a?b=1` },
];

describe('return target', () => {
  const env = useWorld();

  for (const c of CASES) {
    it(c.name, async () => {
      env.service.answer();
      const query = c.query ?? `?offline=1&return=${encodeURIComponent(c.ret)}`;
      await withPage(env.world, {}, async (page) => {
        await page.goto(`${env.launcher.origin}/index.html${query}`);
        assert.equal(await departure(page, env.launcher), c.want);
        const wanted = new URL(c.want);
        const last = env.service.requests.at(-1);
        assert.deepEqual(last, { method: 'GET', host: wanted.host, url: wanted.pathname + wanted.search });
      });
    });
  }
});
