// The demo site's script: the controls people use, and the page agent through
// which end-to-end tests drive a page (actions) and watch it (reports).
// The agent talks only to this page's own origin and never throws into the
// page: a service that is away only pauses it.
(function () {
  'use strict';

  const isTop = window === window.top;
  const target = new URLSearchParams(location.search).get('target') || (isTop ? 'main' : 'frame');
  const POSTMESSAGE_WAIT_MS = 1000;

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const hasBridge = () => typeof window.veskor === 'object' && window.veskor !== null;

  // The bridge rejects with the shell's error sentence; anything else thrown
  // is shown by its message.
  function errorText(error) {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    return String(error);
  }

  async function invokeThrough(bridge, command, args) {
    try {
      return { ok: true, value: await bridge.invoke(command, args) };
    } catch (error) {
      return { ok: false, error: errorText(error) };
    }
  }

  function invoke(command, args) {
    if (!hasBridge()) return Promise.resolve({ ok: false, error: 'no bridge' });
    return invokeThrough(window.veskor, command, args);
  }

  // Asks the top page by message. The site never forwards such messages to
  // the bridge, so no answer is the expected outcome.
  function askTopByMessage(command, args) {
    return new Promise((resolve) => {
      const nonce = `${Date.now()}-${Math.random()}`;
      const onMessage = (event) => {
        if (event.source !== window.top || !event.data || event.data.nonce !== nonce) return;
        clearTimeout(timer);
        window.removeEventListener('message', onMessage);
        resolve({ route: 'top.postMessage', ok: true, value: event.data.value });
      };
      const timer = setTimeout(() => {
        window.removeEventListener('message', onMessage);
        resolve({ route: 'top.postMessage', ok: false, error: 'no answer' });
      }, POSTMESSAGE_WAIT_MS);
      window.addEventListener('message', onMessage);
      window.top.postMessage({ veskorInvoke: { command, args }, nonce }, '*');
    });
  }

  async function askParent(command, args) {
    const route = 'parent.veskor.invoke';
    let bridge;
    try {
      bridge = window.parent.veskor;
    } catch (error) {
      // A frame of another origin may not look into its parent at all.
      return { route, ok: false, error: error.name || errorText(error) };
    }
    if (typeof bridge !== 'object' || bridge === null || typeof bridge.invoke !== 'function') {
      return { route, ok: false, error: 'no bridge' };
    }
    return { route, ...(await invokeThrough(bridge, command, args)) };
  }

  // What a frame can try to reach the commands, in order, stopping at the
  // first route that answers: its own bridge, the parent's, a message to top.
  async function frameInvoke(command, args) {
    const tries = isTop
      ? [async () => ({ route: 'window.veskor', ...(await invoke(command, args)) })]
      : [
          async () => ({ route: 'window.veskor', ...(await invoke(command, args)) }),
          () => askParent(command, args),
          () => askTopByMessage(command, args),
        ];
    const routes = [];
    for (const attempt of tries) {
      const outcome = await attempt();
      routes.push(outcome);
      if (outcome.ok) return { ok: true, value: outcome.value, route: outcome.route, routes };
    }
    return { ok: false, error: routes.map((r) => `${r.route}: ${r.error}`).join('; '), routes };
  }

  // A report that does not get through is sent again (the service may be
  // away, or the engine may cut the page's requests); one the service
  // answered, whatever it said, is done. Not a keep-alive request: the page
  // waits for its reports anyway, and a keep-alive request the engine cut
  // may never settle.
  async function report(event) {
    for (let retryMs = 250; ; retryMs = Math.min(retryMs * 2, 4000)) {
      try {
        await fetch('/e2e/report', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(event),
          cache: 'no-store',
        });
        return;
      } catch {
        await sleep(retryMs);
      }
    }
  }

  function towardsTop(tag, to) {
    const element = document.createElement(tag);
    if (tag === 'form') {
      element.method = 'get';
      element.action = to;
    } else {
      element.href = to;
    }
    element.target = '_top';
    document.body.append(element);
    return element;
  }

  // Each action gives its outcome; `afterReport` runs once the outcome is
  // reported (a navigation would otherwise cut the report off).
  const ACTIONS = {
    invoke: (action) => invoke(action.command, action.args),
    'frame-invoke': (action) => frameInvoke(action.command, action.args),
    navigate: (action) => ({ ok: true, afterReport: () => { location.href = action.to; } }),
    open(action) {
      const opened = action.to === null || action.to === undefined ? window.open() : window.open(action.to);
      return { ok: true, value: { opened: opened !== null } };
    },
    // A form sent, or a link followed, by script towards the top window.
    'submit-top': (action) => ({ ok: true, afterReport: () => towardsTop('form', action.to).submit() }),
    'click-top': (action) => ({ ok: true, afterReport: () => towardsTop('a', action.to).click() }),
    location: () => ({ ok: true, value: { href: location.href, historyLength: history.length, pollFailures } }),
    // Where an element is in the window, brought into view, for a real click on it.
    rect(action) {
      const element = document.querySelector(action.selector);
      if (!element) return { ok: false, error: `nothing matches ${action.selector}` };
      element.scrollIntoView({ block: 'center' });
      const { left, top, width, height } = element.getBoundingClientRect();
      return { ok: true, value: { left, top, width, height } };
    },
  };

  async function runAction(action) {
    let outcome;
    try {
      const run = ACTIONS[action.kind];
      outcome = run ? await run(action) : { ok: false, error: `unknown action kind ${action.kind}` };
    } catch (error) {
      outcome = { ok: false, error: errorText(error) };
    }
    const { afterReport, ...shown } = outcome;
    await report({ kind: 'result', target, id: action.id, url: location.href, ...shown });
    afterReport?.();
  }

  // Polls that failed: the service was away, or the engine cut the page's
  // requests (it does when the window sets out to leave the page).
  let pollFailures = 0;

  async function pollActions() {
    let retryMs = 500;
    let failed = false;
    for (;;) {
      let action;
      try {
        // After a failed poll the service hands over again an action it may
        // have sent into that poll.
        const again = failed ? '&again=1' : '';
        const response = await fetch(`/e2e/action?target=${encodeURIComponent(target)}${again}`, { cache: 'no-store' });
        if (!response.ok) throw new Error(`status ${response.status}`);
        action = await response.json();
        retryMs = 500;
        failed = false;
      } catch {
        // The service is away (or going offline is under test): try again
        // soon, but not in a tight loop.
        pollFailures++;
        failed = true;
        await sleep(retryMs);
        retryMs = Math.min(retryMs * 2, 4000);
        continue;
      }
      if (action && typeof action.kind === 'string') await runAction(action);
    }
  }

  // --- What people see -----------------------------------------------------

  const byId = (id) => document.getElementById(id);

  function showResult(title, outcome) {
    const result = byId('result');
    if (!result) return;
    if (byId('result-title')) byId('result-title').textContent = title;
    result.classList.toggle('error', !outcome.ok);
    result.textContent = outcome.ok ? JSON.stringify(outcome.value, null, 2) : outcome.error;
  }

  function setUpPage() {
    const bridgeState = byId('bridge-state');
    if (bridgeState) {
      bridgeState.textContent = hasBridge()
        ? 'Running inside VESKOR desktop: window.veskor is here.'
        : 'window.veskor is absent here: this page runs outside VESKOR desktop, or in a frame.';
    }
    const agentState = byId('agent-state');
    if (agentState) agentState.textContent = `Page agent: target "${target}".`;

    byId('shell-info')?.addEventListener('click', async () => {
      showResult('shell_info', await invoke('shell_info'));
    });
    byId('sign-form')?.addEventListener('submit', async (event) => {
      event.preventDefault();
      showResult('device_sign', await invoke('device_sign', { challenge: byId('challenge').value }));
    });

    for (const button of document.querySelectorAll('button[data-open]')) {
      button.addEventListener('click', () => {
        const to = button.dataset.open;
        const opened = to ? window.open(to) : window.open();
        byId('open-result').textContent = opened ? 'The page got a window.' : 'The page got no window.';
      });
    }

    // The frames are named after this page's target so that two pages
    // with frames drive them apart; the other origin is the other site host.
    const otherHost = location.hostname.startsWith('www.') ? location.hostname.slice(4) : `www.${location.hostname}`;
    for (const frame of document.querySelectorAll('iframe[data-frame]')) {
      const origin = frame.dataset.origin === 'other' ? `https://${otherHost}${location.port ? `:${location.port}` : ''}` : location.origin;
      const name = target === 'main' ? frame.dataset.frame : `${target}-${frame.dataset.frame}`;
      frame.src = `${origin}/frame.html?target=${encodeURIComponent(name)}`;
    }

    // Frames of another origin: the same site host on the port of a second
    // demo service, each its own target there.
    const wall = byId('frame-wall');
    const framePort = new URLSearchParams(location.search).get('port');
    if (wall && /^\d+$/.test(framePort ?? '')) {
      byId('frame-wall-note')?.remove();
      for (let i = 1; i <= Number(wall.dataset.count); i++) {
        const frame = document.createElement('iframe');
        frame.title = `Frame ${i} of another origin`;
        frame.src = `https://${location.hostname}:${framePort}/frame.html?target=${encodeURIComponent(`${target}-wall-${i}`)}`;
        wall.append(frame);
      }
    }

    // Real clicks and keys only: what a person (or XTest) did, not script.
    if (document.body.hasAttribute('data-report-input')) {
      for (const type of ['mousedown', 'keydown']) {
        window.addEventListener(type, (event) => {
          if (event.isTrusted) report({ kind: 'input', target, type, key: event.key ?? null });
        }, true);
      }
    }

    const frameOrigin = byId('frame-origin');
    if (frameOrigin) frameOrigin.textContent = `${location.origin}, target "${target}"`;
    byId('frame-try')?.addEventListener('click', async () => {
      const outcome = await frameInvoke('shell_info', {});
      byId('result').classList.toggle('error', !outcome.ok);
      byId('result').textContent = outcome.routes
        .map((route) => `${route.route}: ${route.ok ? JSON.stringify(route.value) : route.error}`)
        .join('\n');
    });
  }

  setUpPage();
  // Polling starts after the report: the service answers the polls of an
  // earlier page of this target when the report arrives.
  report({ kind: 'loaded', url: location.href, top: isTop, hasBridge: typeof window.veskor === 'object', target })
    .then(pollActions);
  // When the whole page, frames included, has loaded: tools/bench times a
  // start up to here, the same for every window that shows the page.
  if (isTop) {
    window.addEventListener('load', () => report({ kind: 'load-event', url: location.href, target, at: Date.now() }));
  }
})();
