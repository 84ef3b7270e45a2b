#!/usr/bin/env node
// Runs the browser build's smoke page in headless Chromium (Debian's chromium on PATH, or
// $CHROMIUM) and checks what it did: every "smoke: <check> ok|FAIL" line it printed, a
// screenshot with the drawing in it, a tap that opens a tab, and a reload after which the saved
// preferences, the journal and the credentials are still there and the password is nowhere in
// the clear. The page is served from a local server on a loopback port, which also answers the
// page's requests; Chromium resolves no other host.
//
// node tests/web/run-smoke.mjs --dir BUILD/tests/web/smoke [--page smoke.html] [--out DIR]
// Prints one line per check and "N passed, N failed"; exits 1 when anything failed.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { Browser, Checks, parseArgs } from './browser.mjs';

const args = parseArgs(process.argv.slice(2));
const dir = path.resolve(args.dir || '.');
const page = args.page || 'smoke.html';
const out = path.resolve(args.out || path.join(dir, '..', 'smoke-out'));
fs.mkdirSync(out, { recursive: true });

const checks = new Checks();
const check = (...a) => checks.check(...a);

// ---- the server: the page's files, and the routes its requests go to ----
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };
const slowTimers = new Set();
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  if (req.method === 'POST' && url.pathname === '/echo') {
    const parts = [];
    req.on('data', (c) => parts.push(c));
    req.on('end', () => res.writeHead(200, { 'Content-Type': 'text/plain' }).end(Buffer.concat(parts)));
    return;
  }
  const status = url.pathname.match(/^\/status\/(\d{3})$/);
  if (status) return res.writeHead(Number(status[1]), { 'Content-Type': 'text/plain' }).end(`status ${status[1]}`);
  if (url.pathname === '/redirect') return res.writeHead(302, { Location: '/status/200' }).end();
  if (url.pathname === '/big') {
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    const chunk = Buffer.alloc(1024 * 1024, 120);
    let left = 9;
    const more = () => {
      while (left > 0) {
        left--;
        if (!res.write(chunk)) return res.once('drain', more);
      }
      res.end();
    };
    res.on('error', () => {});
    return more();
  }
  if (url.pathname === '/slow') {
    const timer = setTimeout(() => { slowTimers.delete(timer); res.writeHead(200).end('late'); }, 3000);
    slowTimers.add(timer);
    return;
  }
  if (url.pathname === '/tab-page') return res.writeHead(200, { 'Content-Type': 'text/html' }).end('<p>tab</p>');
  const file = path.join(dir, path.normalize(url.pathname).replace(/^(\.\.[/\\])+/, ''));
  if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---- Chromium over the DevTools protocol ----
const browser = new Browser({ flags: ['--disable-gpu'] });
const send = (...a) => browser.send(...a);
const waitFor = (...a) => browser.waitFor(...a);
const lines = browser.lines;
const otherLines = browser.otherLines;
const tabUrls = browser.tabUrls;

const near = (rgb, want, tolerance = 6) => rgb.every((v, i) => Math.abs(v - want[i]) <= tolerance);

// The checks of one load of the page: its own lines, and what the driver can see from outside.
function pageChecks(load) {
  const own = lines.filter((l) => /^smoke: \S+ (ok|FAIL)/.test(l));
  own.forEach((l) => {
    const [, name, verdict, why] = l.match(/^smoke: (\S+) (ok|FAIL) ?(.*)$/);
    check(`load ${load}: ${name}`, verdict === 'ok', why);
  });
  lines.filter((l) => l.startsWith('exception: ')).forEach((l) => check(`load ${load}: no script error`, false, l));
  const done = lines.find((l) => l.startsWith('smoke: done'));
  check(`load ${load}: the page ran every check`, own.length > 15 && /failed=0$/.test(done || ''), done);
  check(`load ${load}: the engine's log reaches the console`,
    lines.some((l) => l.includes('Smoke: the engine\'s log writes to the console')));
}

async function screenshot(session, file, textLine) {
  const image = await browser.screenshot(session, file);
  check('screenshot: background drawn', near(image.at(600, 300), [24, 28, 40]), image.at(600, 300).join(','));
  check('screenshot: PNG checker drawn', near(image.at(48, 48), [220, 40, 40]) && near(image.at(80, 48), [40, 200, 80])
    && near(image.at(48, 80), [40, 200, 80]), `${image.at(48, 48)} / ${image.at(80, 48)}`);
  const [x, y, w, h] = (textLine || '').split(' ').slice(2).map(Number);
  let light = 0;
  for (let j = y; j < y + h; j++) for (let i = x; i < x + w; i++) if (image.at(i, j).every((v) => v > 200)) light++;
  const share = w && h ? light / (w * h) : 0;
  check('screenshot: text drawn', share > 0.05 && share < 0.6, `light share ${share.toFixed(3)} in ${w}x${h}`);
}

// Taps the canvas once the page asks for it. The tab that the tap opens comes to the front and
// the game's page stops getting animation frames, as a hidden tab does; closing the tab brings
// the game back. Returns whether the tab opened at the expected address.
async function tapForTab(sessionId, targetId, tabUrl, what) {
  await waitFor((l) => l === 'smoke: waiting for a tap', what);
  tabUrls.delete(tabUrl);
  const tap = { x: 300, y: 200 };
  await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [tap] }, sessionId);
  await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }, sessionId);
  const opened = await new Promise((resolve) => {
    const started = Date.now();
    const poll = () => (tabUrls.has(tabUrl) || Date.now() - started > 10000 ? resolve(tabUrls.has(tabUrl)) : setTimeout(poll, 50));
    poll();
  });
  if (opened) await send('Target.closeTarget', { targetId: tabUrls.get(tabUrl) });
  await send('Target.activateTarget', { targetId });
  return opened;
}

let status = 1;
try {
  const { targetId, sessionId } = await browser.openPage();
  await send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 1, mobile: false }, sessionId);
  await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 }, sessionId);

  // First load: a fresh profile.
  await send('Page.navigate', { url: `${origin}/${page}` }, sessionId);
  const tabUrl = `${origin}/tab-page`;
  check('load 1: the tap opened the tab', await tapForTab(sessionId, targetId, tabUrl, 'the first checks'),
    [...tabUrls.keys()].join(' '));
  await waitFor((l) => l.startsWith('smoke: done'), 'the end of the first load');
  const boots1 = lines.find((l) => l.startsWith('smoke: boots='));
  check('load 1: a fresh profile boots once', /^smoke: boots=1 /.test(boots1 || ''), boots1);
  await screenshot(sessionId, path.join(out, 'smoke.png'), lines.find((l) => l.startsWith('smoke: text ')));
  pageChecks(1);

  // What the browser keeps: no secret in the clear, a key that cannot be read out.
  const stored = await send('Runtime.evaluate', { awaitPromise: true, returnByValue: true, expression: `
    new Promise((resolve) => {
      const req = indexedDB.open('runedeep-credentials');
      req.onsuccess = () => {
        const tx = req.result.transaction(['keys', 'secrets'], 'readonly');
        const key = tx.objectStore('keys').get('device');
        const all = tx.objectStore('secrets').getAll();
        tx.oncomplete = () => {
          const text = all.result.map((v) => new TextDecoder('latin1').decode(v.data)).join('|');
          resolve({ count: all.result.length, clear: text.includes('secret-'),
            extractable: key.result ? key.result.extractable : null });
        };
      };
      req.onerror = () => resolve({ error: String(req.error) });
    })` }, sessionId);
  const v = stored.result.value || {};
  check('storage: the secret is kept encrypted', v.count === 1 && v.clear === false, JSON.stringify(v));
  check('storage: the key cannot be read out', v.extractable === false, JSON.stringify(v));
  const journal = await send('Runtime.evaluate', { returnByValue: true,
    expression: `Object.keys(localStorage).filter((k) => k.startsWith('runedeep-journal:')).length` }, sessionId);
  check('storage: a committed flush leaves no journal behind', journal.result.value === 0, `${journal.result.value} left`);

  // A second tab of the game must not get the save folder while the first holds it.
  const second = await send('Target.createTarget', { url: 'about:blank' });
  const secondSession = (await send('Target.attachToTarget', { targetId: second.targetId, flatten: true })).sessionId;
  await send('Runtime.enable', {}, secondSession);
  await send('Page.navigate', { url: `${origin}/${page}` }, secondSession);
  const refused = await waitFor((l) => l.startsWith('smoke: persist-mount'), 'the second tab', 30000, otherLines);
  check('second tab: the save folder stays with the first tab',
    refused === 'smoke: persist-mount FAIL the game is already open in another tab of this browser', refused);
  await send('Target.closeTarget', { targetId: second.targetId });
  await send('Target.activateTarget', { targetId });

  // A change that an earlier page journaled but never flushed, as if its tab had closed at once.
  await send('Runtime.evaluate', { expression: `localStorage.setItem('runedeep-journal:prefs:journal-test',
    JSON.stringify({ seq: 1, op: 'set', value: 'from-journal' }))` }, sessionId);

  // Second load: the same profile.
  lines.length = 0;
  await send('Page.reload', {}, sessionId);
  check('load 2: the tap opened the tab', await tapForTab(sessionId, targetId, tabUrl, 'the checks after the reload'));
  await waitFor((l) => l.startsWith('smoke: done'), 'the end of the second load');
  const boots2 = lines.find((l) => l.startsWith('smoke: boots='));
  check('load 2: the preferences survived the reload', /^smoke: boots=2 /.test(boots2 || ''), boots2);
  check('load 2: the journal was replayed', /replayed=1 journal=from-journal$/.test(boots2 || ''), boots2);
  pageChecks(2);
  const left = await send('Runtime.evaluate', { returnByValue: true,
    expression: `Object.keys(localStorage).filter((k) => k.startsWith('runedeep-journal:')).length` }, sessionId);
  check('load 2: the replayed journal is dropped once flushed', left.result.value === 0, `${left.result.value} left`);
  status = checks.failed === 0 ? 0 : 1;
} catch (e) {
  check('the browser test ran to its end', false, e.message);
  console.log(lines.slice(-30).join('\n'));
  console.log(browser.log);
} finally {
  slowTimers.forEach(clearTimeout);
  await browser.close();
  server.closeAllConnections();
  server.close();
}
checks.summary();
process.exit(checks.failed === 0 ? status : 1);
