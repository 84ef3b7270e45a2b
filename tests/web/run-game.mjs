#!/usr/bin/env node
// The game in headless Chromium against a real runedeep-server serving the browser build
// (`serve --web`), played by the test script with touch events as a new player on a phone:
// the hub tour, Play now (a device account), the first stage started and cleared, back in the
// hub, an address and password given to the account. Then what the browser kept: its profile, exported from the browser's
// storage, decodes with the desktop's runedeep-save and holds the cleared stage; the cloud copy
// the browser uploaded decodes too. A newer copy made with the desktop's tool goes up to the
// account, and after a reload the browser has kept its progress and adopted that copy, whose
// next upload the desktop's tool reads again.
//
// node tests/web/run-game.mjs --site BUILD/web --bin BUILD/bin --data SRC/data --out DIR
//   [--shots DIR]   also copy the hub and battle screenshots there (web-hub.png, web-battle.png)
// Prints one line per check and "N passed, N failed"; exits 1 when anything failed.

import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { Browser, Checks, parseArgs } from './browser.mjs';

const args = parseArgs(process.argv.slice(2));
for (const need of ['site', 'bin', 'data', 'out']) {
  if (!args[need]) {
    console.error(`run-game: --${need} is missing`);
    process.exit(2);
  }
}
for (const tool of ['runedeep-server', 'runedeep-save']) {
  if (!fs.existsSync(path.join(args.bin, tool))) {
    console.error(`run-game: no ${tool} in ${args.bin}: build the desktop first (cmake --build --preset default)`);
    process.exit(1);
  }
}
const site = path.resolve(args.site);
const bin = path.resolve(args.bin);
const out = path.resolve(args.out);
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });
const checks = new Checks();
const check = (...a) => checks.check(...a);
const email = 'hero@example.com';
const password = 'correct-horse-7';

// ---- the account server, serving the site on the API's origin; it ends with this script ----
const serverDir = path.join(out, 'server');
fs.mkdirSync(serverDir);
// A cheap password hash: the test signs in a few times.
fs.writeFileSync(path.join(serverDir, 'server.toml'), '[argon2]\nops_limit = 1\nmem_limit_kib = 8\n');
const ready = path.join(serverDir, 'ready');
const serverLog = fs.openSync(path.join(serverDir, 'server.log'), 'w');
const server = spawn(path.join(bin, 'runedeep-server'), ['serve', '--config', path.join(serverDir, 'server.toml'),
  '--db', 'sqlite:' + path.join(serverDir, 'server.db'), '--listen', '127.0.0.1:0', '--ready-file', ready,
  '--data', path.resolve(args.data), '--web', site, '--parent-pid', String(process.pid)],
  { stdio: ['ignore', serverLog, serverLog] });

async function waitForFile(file, ms) {
  const started = Date.now();
  while (Date.now() - started < ms) {
    if (fs.existsSync(file) && fs.readFileSync(file, 'utf8').trim()) return fs.readFileSync(file, 'utf8').trim();
    await new Promise((r) => setTimeout(r, 50));
  }
  return '';
}

// ---- the desktop's save tool ----
function saveTool(argv, input) {
  const r = spawnSync(path.join(bin, 'runedeep-save'), argv, { input, encoding: 'utf8' });
  return { status: r.status, out: r.stdout || '', err: r.stderr || '' };
}
// A profile's value of one key from runedeep-save's JSON ("Key"/"Value" pairs).
function valueOf(profileJson, key) {
  try {
    const items = JSON.parse(profileJson).items || [];
    const item = items.find((i) => i.Key === key);
    return item ? item.Value : undefined;
  } catch {
    return undefined;
  }
}

// ---- the test script, lines ten frames apart as in the desktop tests ----
class Script {
  constructor() { this.lines = []; this.frame = 0; }
  add(...lines) {
    for (const l of lines) {
      this.lines.push(`${this.frame} ${l}`);
      this.frame += 10;
    }
    return this;
  }
  pause(frames) { this.frame += frames; return this; }
  text() { return this.lines.join('\n') + '\n'; }
}

function firstRun() {
  const s = new Script();
  s.add('wait-scene Hub', 'wait TutorialCanvas/Panel/Next');
  for (let i = 0; i < 10; i++) s.add('wait TutorialCanvas/Panel/Next', 'tap TutorialCanvas/Panel/Next');
  s.pause(60).add('shot web-hub');
  // A new player's Play: the account window, Play now (a device account), the stages.
  s.add('tap BtnPlay', 'wait PanelAccount/Frame/BtnPlayNow', 'tap PanelAccount/Frame/BtnPlayNow',
    'wait Stages/Panel/Fight', 'tap Stages/Panel/Fight', 'wait-scene SampleScene');
  for (let i = 0; i < 4; i++) s.add('wait TutorialCanvas/Panel/Next', 'tap TutorialCanvas/Panel/Next');
  // A fight for the picture: the hero among the stage's enemies.
  s.add('wait Joystick', 'hunt 3000', 'shot web-battle');
  // Cleared: the exit button shows; its first tap takes the hero to the portal, the second
  // opens the victory panel.
  s.add('hunt-all 20000', 'wait ButtonExit', 'tap ButtonExit').pause(30).add('tap ButtonExit',
    'wait PanelWin/ButtonCollect', 'tap PanelWin/ButtonCollect', 'wait-scene Hub', 'wait BtnPlay');
  // The device account gets an address and password, with which a desktop signs in to it.
  s.add('tap BtnSettings', 'wait PanelSettings/BtnAddEmail', 'tap PanelSettings/BtnAddEmail', 'wait PanelAddEmail',
    'tap PanelAddEmail/NewEmail', `type ${email}`, 'tap PanelAddEmail/NewPasswd', `type ${password}`,
    'tap PanelAddEmail/BtnSave').pause(120).add('key escape down', 'key escape up');
  // Long enough for the periodic save and the cloud upload.
  s.pause(300).add('quit');
  return s.text();
}

function secondRun() {
  const s = new Script();
  // Back in the hub with the adopted copy; "Save to cloud" sends it up again.
  s.add('wait-scene Hub', 'wait BtnPlay').pause(300).add('shot web-hub-again', 'tap BtnSettings',
    'wait PanelSettings/BtnUpCloud', 'tap PanelSettings/BtnUpCloud').pause(180).add('quit');
  return s.text();
}

// ---- the API, as the desktop game uses it ----
async function api(origin, route, form) {
  const r = await fetch(origin + route, { method: 'POST', body: new URLSearchParams(form) });
  const text = await r.text();
  let body = {};
  try { body = JSON.parse(text); } catch { body = { raw: text }; }
  return { status: r.status, body: body.data && typeof body.data === 'object' ? { ...body, ...body.data } : body };
}

let status = 1;
let browser;
try {
  const address = await waitForFile(ready, 15000);
  if (!address) throw new Error('the server did not start: ' + fs.readFileSync(path.join(serverDir, 'server.log'), 'utf8'));
  const origin = `http://${address}`;

  // The site's own headers: a hashed file is kept for good and sent compressed.
  const index = await fetch(origin + '/');
  const indexText = await index.text();
  check('site: the page is served', index.status === 200 && /text\/html/.test(index.headers.get('content-type')),
    `${index.status} ${index.headers.get('content-type')}`);
  const wasmName = (indexText.match(/data-wasm="([^"]+)"/) || [])[1];
  const wasm = await fetch(`${origin}/${wasmName}`, { headers: { 'Accept-Encoding': 'br, gzip' } });
  await wasm.arrayBuffer();
  check('site: the wasm has its type and is kept for good',
    wasm.status === 200 && wasm.headers.get('content-type') === 'application/wasm'
      && /immutable/.test(wasm.headers.get('cache-control') || ''),
    `${wasm.status} ${wasm.headers.get('content-type')} ${wasm.headers.get('cache-control')}`);

  browser = new Browser({ flags: ['--disable-gpu'], width: 1280, height: 720 });
  const { sessionId } = await browser.openPage();
  const send = (method, params) => browser.send(method, params, sessionId);
  // A phone held sideways: touch only, the game's reference size.
  await send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 1, mobile: true });
  await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });

  const shots = {};
  // One load of the page with this script: the driver takes the script's screenshots while the
  // game holds, and returns once the game has quit or failed.
  async function play(script, load, ms) {
    browser.lines.length = 0;
    const { identifier } = await send('Page.addScriptToEvaluateOnNewDocument', { source:
      `window.RunedeepTestArguments = ['--fixed-dt', '0.0166667', '--seed', '7'];
       window.RunedeepTestInput = ${JSON.stringify(script)};` });
    if (load === 1) await send('Page.navigate', { url: `${origin}/` });
    else await send('Page.reload', {});
    const started = Date.now();
    let taken = 0;
    for (;;) {
      const shotLines = browser.lines.filter((l) => l.startsWith('runedeep: shot '));
      if (shotLines.length > taken) {
        const name = shotLines[taken].slice('runedeep: shot '.length);
        const file = path.join(out, `${name}.png`);
        shots[name] = await browser.screenshot(sessionId, file);
        shots[name].file = file;
        await browser.evaluate('Module.runedeepState.shot = ""', sessionId);
        taken++;
        continue;
      }
      const end = browser.lines.find((l) => /WebMain: the game quit|InputScript: line \d+:.*(waited|covered|cannot|fails)|exception: /.test(l));
      if (end) break;
      if (Date.now() - started > ms) throw new Error(`load ${load}: the script did not end in ${ms / 1000} s`);
      await new Promise((r) => setTimeout(r, 100));
    }
    await send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
    fs.writeFileSync(path.join(out, `load-${load}.log`), browser.lines.join('\n') + '\n');
    const quit = browser.lines.some((l) => l.includes('WebMain: the game quit'));
    check(`load ${load}: the script ran to its end`, quit,
      browser.lines.filter((l) => /error|Error|FAIL|exception|InputScript: line/.test(l)).slice(-8).join(' | '));
    return quit;
  }

  // The browser's profile, read out of its storage (the save folder is flushed after each save).
  async function exportProfile(name) {
    const b64 = await browser.evaluate(`(() => {
      const bytes = FS.readFile('/persist/prefs.db');
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    })()`, sessionId);
    const dir = path.join(out, name);
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, 'prefs.db'), Buffer.from(b64, 'base64'));
    return saveTool(['decode', '--compact', '--profile-dir', dir]);
  }

  // ---- first load: a new player ----
  await play(firstRun(), 1, 600000);
  const lines1 = [...browser.lines];
  check('load 1: Play now made a device account on the page\'s own server',
    lines1.some((l) => l.includes('registering a device account'))
      && lines1.some((l) => l.includes('UserRegisterByServer success')),
    lines1.filter((l) => /Register|account/i.test(l)).slice(-3).join(' | '));
  check('load 1: the first stage was cleared', lines1.some((l) => l.includes('the stage was cleared')));
  check('load 1: every picture of the battle is painted', !lines1.some((l) => l.includes('no art for')),
    lines1.find((l) => l.includes('no art for')));
  for (const [name, dark] of [['web-hub', 0], ['web-battle', 0]]) {
    const image = shots[name];
    let distinct = new Set();
    if (image) for (let y = 20; y < image.height; y += 37) for (let x = 20; x < image.width; x += 41) distinct.add(image.at(x, y).join(','));
    check(`screenshot ${name}: the game is drawn`, image && image.width === 1280 && distinct.size > 40 + dark,
      image ? `${image.width}x${image.height}, ${distinct.size} colours` : 'not taken');
  }

  const profile1 = await exportProfile('profile-1');
  check('profile: the browser\'s profile decodes with runedeep-save', profile1.status === 0, profile1.err.trim());
  check('profile: it holds the cleared stage', Number(valueOf(profile1.out, 'lvlMax')) >= 2,
    `lvlMax ${valueOf(profile1.out, 'lvlMax')}`);

  // The browser's cloud copy, as a desktop signing in gets it.
  const login = await api(origin, '/api/login', { email, passwd: password });
  check('cloud: the account signs in from outside the browser', login.status === 200 && !!login.body.token,
    `${login.status} ${login.body.msg || ''}`);
  const cloud1 = saveTool(['decode', '--compact', '--blob', '-'], login.body.config || '');
  check('cloud: the browser\'s upload decodes with runedeep-save', cloud1.status === 0 && !!login.body.config,
    cloud1.err.trim());
  check('cloud: the upload holds the cleared stage', Number(valueOf(cloud1.out, 'lvlMax')) >= 2,
    `lvlMax ${valueOf(cloud1.out, 'lvlMax')}`);

  // A newer copy made on a desktop: its stamp further on, and gold the browser never had.
  const desktop = JSON.parse(profile1.out);
  desktop.realtimeSinceStartup = Number(desktop.realtimeSinceStartup || 0) + 100000;
  const gold = desktop.items.find((i) => i.Key === 'gold');
  if (gold) gold.Value = '4321';
  else desktop.items.push({ Key: 'gold', Value: '4321' });
  const encoded = saveTool(['encode'], JSON.stringify(desktop));
  check('cloud: the desktop\'s tool encodes a copy', encoded.status === 0 && encoded.out.trim().length > 0, encoded.err.trim());
  const put = await api(origin, '/api/putconfig', { userid: String(login.body.userid), token: login.body.token,
    config: encoded.out.trim() });
  check('cloud: the desktop\'s copy goes up', put.status === 200, `${put.status} ${put.body.msg || ''}`);

  // ---- second load: the same browser, the same storage ----
  await play(secondRun(), 2, 180000);
  const lines2 = [...browser.lines];
  check('load 2: signed in again by itself', lines2.some((l) => l.includes('auto login success')),
    lines2.filter((l) => /login|sign/i.test(l)).slice(-3).join(' | '));
  const profile2 = await exportProfile('profile-2');
  check('reload: the progress is still there', Number(valueOf(profile2.out, 'lvlMax')) >= 2,
    `lvlMax ${valueOf(profile2.out, 'lvlMax')} (${profile2.err.trim()})`);
  check('reload: the browser adopted the desktop\'s copy', valueOf(profile2.out, 'gold') === '4321',
    `gold ${valueOf(profile2.out, 'gold')}`);
  const again = await api(origin, '/api/login', { email, passwd: password });
  const cloud2 = saveTool(['decode', '--compact', '--blob', '-'], again.body.config || '');
  check('cloud: the browser\'s next upload is read by the desktop\'s tool', cloud2.status === 0
    && valueOf(cloud2.out, 'gold') === '4321'
    && Number(JSON.parse(cloud2.out || '{}').realtimeSinceStartup) > desktop.realtimeSinceStartup,
    `${cloud2.status} gold ${valueOf(cloud2.out, 'gold')} ${cloud2.err.trim()}`);

  if (args.shots) {
    fs.mkdirSync(args.shots, { recursive: true });
    for (const name of ['web-hub', 'web-battle']) if (shots[name]) fs.copyFileSync(shots[name].file, path.join(args.shots, `${name}.png`));
  }
  status = checks.failed === 0 ? 0 : 1;
} catch (e) {
  check('the browser test ran to its end', false, e.message);
  if (browser) {
    console.log(browser.lines.slice(-40).join('\n'));
    console.log(browser.log);
  }
} finally {
  server.kill('SIGTERM');
  if (browser) await browser.close();
}
checks.summary();
process.exit(checks.failed === 0 ? status : 1);
