// Headless Chromium for the browser build's tests, driven over the DevTools protocol on a pipe
// (no npm packages): start it, send commands, collect the console lines of the pages, wait for
// what a page prints, take screenshots and read their pixels. Debian's chromium on PATH, or
// $CHROMIUM.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

// The command line's "--name value" pairs.
export function parseArgs(argv) {
  return Object.fromEntries(
    argv.reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
}

// Passed and failed checks, one line each, and the closing count.
export class Checks {
  constructor() { this.passed = 0; this.failed = 0; }
  check(name, ok, why = '') {
    if (ok) this.passed++;
    else this.failed++;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${ok || !why ? '' : ': ' + why}`);
    return ok;
  }
  summary() { console.log(`${this.passed} passed, ${this.failed} failed`); }
}

export class Browser {
  // flags: more command-line flags; size: the window's.
  constructor({ flags = [], width = 800, height = 600 } = {}) {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'runedeep-chromium-'));
    const all = ['--headless', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-default-browser-check', `--user-data-dir=${this.profile}`, '--remote-debugging-pipe',
      `--window-size=${width},${height}`, '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', ...flags];
    if (process.getuid && process.getuid() === 0) all.push('--no-sandbox');
    // In a process group of its own, so that closing it ends its helper processes too.
    this.process = spawn(process.env.CHROMIUM || 'chromium', all,
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    this.log = '';
    this.process.stderr.on('data', (d) => { this.log = (this.log + d).slice(-4000); });
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.mainSession = null;
    // Console lines of the main page; those of other pages go to otherLines.
    this.lines = [];
    this.otherLines = [];
    this.tabUrls = new Map();
    let buffered = '';
    this.process.stdio[4].on('data', (data) => {
      buffered += data.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { resolve, reject } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) reject(new Error(JSON.stringify(message.error)));
          else resolve(message.result);
        } else if (message.method) {
          this.listeners.forEach((l) => l(message));
        }
      }
    });
    this.listeners.push((m) => {
      const into = m.sessionId === this.mainSession ? this.lines : this.otherLines;
      if (m.method === 'Runtime.consoleAPICalled') {
        into.push(m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' '));
      } else if (m.method === 'Runtime.exceptionThrown') {
        into.push('exception: ' + (m.params.exceptionDetails.exception?.description || m.params.exceptionDetails.text));
      } else if (m.method === 'Target.targetCreated' || m.method === 'Target.targetInfoChanged') {
        this.tabUrls.set(m.params.targetInfo.url, m.params.targetInfo.targetId);
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    this.process.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  // A new page, attached, with its console reported; the first one made is the main page.
  async openPage() {
    await this.send('Target.setDiscoverTargets', { discover: true });
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    if (!this.mainSession) this.mainSession = sessionId;
    await this.send('Runtime.enable', {}, sessionId);
    await this.send('Page.enable', {}, sessionId);
    return { targetId, sessionId };
  }

  // A script's value in a page.
  async evaluate(expression, sessionId, awaitPromise = false) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise }, sessionId);
    if (r.exceptionDetails) throw new Error(`evaluate: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  waitFor(predicate, what, ms = 60000, from = this.lines) {
    return new Promise((resolve, reject) => {
      const started = Date.now();
      const poll = () => {
        const found = from.find(predicate);
        if (found) return resolve(found);
        if (Date.now() - started > ms) return reject(new Error(`timed out waiting for ${what}`));
        setTimeout(poll, 50);
      };
      poll();
    });
  }

  async screenshot(sessionId, file) {
    const shot = await this.send('Page.captureScreenshot', { format: 'png' }, sessionId);
    const png = Buffer.from(shot.data, 'base64');
    if (file) fs.writeFileSync(file, png);
    return readPng(png);
  }

  async close() {
    // Asked to end, then made to, with its helper processes (its process group); its profile
    // folder goes once nothing writes there any more.
    const exited = this.process.exitCode !== null || this.process.signalCode !== null ? Promise.resolve()
      : new Promise((resolve) => this.process.once('exit', resolve));
    const within = (ms) => Promise.race([exited.then(() => true), new Promise((resolve) => setTimeout(() => resolve(false), ms))]);
    const signal = (name) => {
      try { process.kill(-this.process.pid, name); } catch { /* already gone */ }
    };
    signal('SIGTERM');
    if (!(await within(5000))) signal('SIGKILL');
    await within(5000);
    signal('SIGKILL');
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.log(`note: the browser's profile folder ${this.profile} is left behind: ${e.message}`);
    }
  }
}

// A small PNG reader (8-bit RGB or RGBA, not interlaced): width, height and the RGB at a pixel.
export function readPng(buffer) {
  let at = 8;
  let width = 0, height = 0, type = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const name = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG');
      type = body[9];
    } else if (name === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : type === 2 ? 3 : 0;
  if (!channels) throw new Error(`unsupported PNG colour type ${type}`);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  return { width, height, at: (x, y) => [...pixels.subarray(y * stride + x * channels, y * stride + x * channels + 3)] };
}
