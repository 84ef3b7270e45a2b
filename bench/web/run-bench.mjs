#!/usr/bin/env node
// The browser's frame time of a 48-enemy battle (bench/web/WebBattleBench.cpp) in headless
// Chromium with software rendering (SwiftShader's WebGL on the CPU) and the frame-rate cap off,
// so that a frame takes as long as its work and its drawing do. Prints the median and the 99th
// percentile as ratios to a 16.7 ms frame (60 frames a second): below 1 is within the budget.
//
// node bench/web/run-bench.mjs --dir BUILD/web/bench/web [--profile N]
//   --capped     keep the browser's frame cap (vsync) on
//   --profile N  also print the N functions that took the most time of their own
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { Browser, parseArgs } = await import(path.join(here, '..', '..', 'tests', 'web', 'browser.mjs'));

const args = parseArgs(process.argv.slice(2));
const dir = path.resolve(args.dir || 'build/web/bench/web');
const budgetMs = 1000 / 60;
if (!fs.existsSync(path.join(dir, 'bench.wasm'))) {
  console.error(`run-bench: no bench.wasm in ${dir}: build the web preset first (scripts/web --no-test)`);
  process.exit(1);
}
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = path.basename(new URL(req.url, 'http://localhost').pathname) || 'bench.html';
  const file = path.join(dir, name);
  if (!fs.existsSync(file)) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

// --capped keeps the browser's own pace (the display's 60 frames a second), as a player has it.
const uncapped = args.capped === undefined ? ['--disable-gpu-vsync', '--disable-frame-rate-limit'] : [];
const browser = new Browser({ width: 1280, height: 720, flags: ['--use-gl=angle', '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader', ...uncapped] });
let status = 1;
try {
  const { sessionId } = await browser.openPage();
  await browser.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false }, sessionId);
  if (args.profile) {
    await browser.send('Profiler.enable', {}, sessionId);
    await browser.send('Profiler.start', {}, sessionId);
  }
  await browser.send('Page.navigate', { url: `http://127.0.0.1:${server.address().port}/bench.html` }, sessionId);
  const line = await browser.waitFor((l) => l.startsWith('bench: ') || l.startsWith('exception: '), 'the benchmark', 240000);
  const renderer = await browser.evaluate(`(() => { const gl = document.createElement('canvas').getContext('webgl');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : String(gl && gl.getParameter(gl.RENDERER)); })()`, sessionId);
  if (args.profile) {
    // The functions that took the most time of their own, for finding what a slow frame does.
    const { profile } = await browser.send('Profiler.stop', {}, sessionId);
    const self = new Map();
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const dt = profile.timeDeltas;
    profile.samples.forEach((id, i) => {
      const name = byId.get(id).callFrame.functionName || '(anonymous)';
      self.set(name, (self.get(name) || 0) + (dt[i] || 0) / 1000);
    });
    [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, Number(args.profile) || 15)
      .forEach(([name, ms]) => console.log(`profile: ${ms.toFixed(0)} ms ${name}`));
  }
  const f = Object.fromEntries([...line.matchAll(/(\w+)=([\d.]+)/g)].map((m) => [m[1], Number(m[2])]));
  if (!f.frames) throw new Error(line);
  const ratio = (ms) => (ms / budgetMs).toFixed(3);
  console.log(`renderer: ${renderer}`);
  console.log(`frames: ${f.frames}, fewest enemies on screen: ${f.enemies}`);
  console.log(`frame (animation frame to the next): median ${f.frame_median.toFixed(2)} ms = ${ratio(f.frame_median)} `
    + `of 16.7 ms, p99 ${f.frame_p99.toFixed(2)} ms = ${ratio(f.frame_p99)}`);
  // With the cap off the browser queues drawing ahead and now and then waits for it all at once;
  // the mean holds those waits spread over every frame: the pace the drawing really keeps.
  console.log(`frame mean ${f.frame_mean.toFixed(2)} ms = ${ratio(f.frame_mean)} (${args.capped === undefined ? 'uncapped' : 'capped at the display'})`);
  console.log(`frames over 16.7 ms (number:ms): ${(line.match(/late=(\S+)/) || [])[1]}`);
  console.log(`work (tick, draw, present in WebAssembly): median ${f.work_median.toFixed(2)} ms = ${ratio(f.work_median)}, `
    + `p99 ${f.work_p99.toFixed(2)} ms = ${ratio(f.work_p99)}`);
  status = 0;
} catch (e) {
  console.error(`run-bench: ${e.message}`);
  console.error(browser.lines.slice(-20).join('\n'));
} finally {
  await browser.close();
  server.close();
}
process.exit(status);
