// A small driver of headless Chromium over the DevTools protocol, for the
// checks of the live preview (ci/serve_check.mjs) and its benchmark: starts
// the browser on a page, evaluates expressions in it, waits for conditions
// and takes screenshots. Needs Node's WebSocket (node --experimental-websocket
// on Node 20).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function openBrowser(url, { width = 1400, height = 1800 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'cdp-'));
  const chrome = spawn('chromium', [
    '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-quic',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
    '--force-device-scale-factor=1', '--hide-scrollbars', url,
  ], { stdio: ['ignore', 'ignore', 'pipe'] });
  const browserWs = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Chromium did not start')), 30000);
    chrome.stderr.on('data', (d) => {
      text += d;
      const m = text.match(/DevTools listening on (ws:\/\/\S+)/);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    chrome.on('exit', () => reject(new Error('Chromium ended: ' + text.slice(-500))));
  });
  const port = new URL(browserWs).port;
  let target = null;
  for (let i = 0; i < 100 && !target; ++i) {
    const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    target = list.find((t) => t.type === 'page');
    if (!target) await sleep(100);
  }
  const page = new Page(new WebSocket(target.webSocketDebuggerUrl));
  await page.ready;
  page.close = async () => {
    if (chrome.exitCode === null && chrome.signalCode === null) {
      const ended = new Promise((r) => chrome.once('exit', r));
      chrome.kill();
      await ended;
    }
    // The browser's helper processes can still write to the profile for a
    // moment after the browser has ended: try again for a few seconds, and
    // leave a temporary folder behind rather than fail a check that passed.
    for (let i = 0; ; ++i) {
      try {
        rmSync(profile, { recursive: true, force: true });
        break;
      } catch (e) {
        if (i === 50) {
          console.warn(`could not remove ${profile}: ${e.message}`);
          break;
        }
        await sleep(100);
      }
    }
  };
  return page;
}

class Page {
  constructor(ws) {
    this.ws = ws;
    this.next = 1;
    this.pending = new Map();
    this.ready = new Promise((resolve) => ws.addEventListener('open', resolve));
    ws.addEventListener('close', () => {
      for (const p of this.pending.values()) p.reject(new Error('the browser went away'));
      this.pending.clear();
    });
    ws.addEventListener('message', (e) => {
      const m = JSON.parse(e.data);
      const p = this.pending.get(m.id);
      if (!p) return;
      this.pending.delete(m.id);
      if (m.error) p.reject(new Error(JSON.stringify(m.error))); else p.resolve(m.result);
    });
  }

  send(method, params = {}) {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('in the page: ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  }

  attribute(name) {
    return this.evaluate(`document.documentElement.getAttribute(${JSON.stringify(name)})`);
  }

  // Waits until the expression is true in the page; throws after `ms`.
  async waitFor(expression, ms = 10000, what = expression) {
    const until = Date.now() + ms;
    while (Date.now() < until) {
      try {
        if (await this.evaluate(expression)) return;
      } catch (e) { /* the page may be loading */ }
      await sleep(10);
    }
    throw new Error('timed out waiting for ' + what);
  }

  async screenshot(path) {
    const r = await this.send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: false });
    writeFileSync(path, Buffer.from(r.data, 'base64'));
  }
}
