// The browser build played in Debian's Chromium, headless, as a phone: taps to start Level 1 with
// touch, answers the tutorial, watches a flight; then lets the autoplay win the level; then
// reloads and checks that the stored level is 2. Prints the game's own work per frame in the
// page beside the native build's on the same level (a measure, not a pass mark: speed targets
// belong to benchmarks, and this machine's load moves it).
//   node tools/web/test_web.mjs BUILD_WEB NATIVE_BINARY [SCREENSHOT_DIR]
// Exits 77 (skipped) with one line when there is no web build.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const [buildDir, nativeBinary, shotDir] = process.argv.slice(2);
if (!buildDir || !fs.existsSync(path.join(buildDir, 'index.wasm'))) {
  console.log(`skipped: no web build in ${buildDir || '(none given)'} (tools/web.sh makes it)`);
  process.exit(77);
}
const require = createRequire(path.join(path.resolve(buildDir), 'package.json'));
const { chromium } = require('playwright-core');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
const root = path.resolve(buildDir);
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(root, name === '/' ? 'index.html' : name);
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  // Cross-origin isolation gives the page's clock microseconds instead of a tenth of a millisecond.
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                       'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${server.address().port}/`;

function fail(why) {
  console.error(`FAIL: ${why}`);
  process.exitCode = 1;
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required'],
});
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                           isMobile: true, hasTouch: true });
const lines = [];
const waiters = [];
function watch(page) {
  page.on('console', (m) => {
    const text = m.text();
    lines.push(text);
    if (process.env.TETHERLINE_WEB_VERBOSE) console.log(`page: ${text}`);
    for (const w of waiters.slice()) if (w.test(text)) { drop(w); w.ok(text); }
  });
  page.on('pageerror', (e) => { lines.push(`pageerror: ${e.message}`); fail(`page error: ${e.message}`); });
}
function waitFor(pattern, seconds, what) {
  const seen = lines.find((l) => pattern.test(l));
  if (seen) return Promise.resolve(seen);
  return new Promise((ok, no) => {
    const w = { test: (t) => pattern.test(t) };
    const timer = setTimeout(() => { drop(w); no(new Error(`no ${what} within ${seconds} s`)); }, seconds * 1000);
    w.ok = (text) => { clearTimeout(timer); ok(text); };
    waiters.push(w);
  });
}
function drop(w) {
  const i = waiters.indexOf(w);
  if (i >= 0) waiters.splice(i, 1);
}
const sleep = (s) => new Promise((ok) => setTimeout(ok, s * 1000));
if (shotDir) fs.mkdirSync(shotDir, { recursive: true });
async function shot(page, name) {
  if (shotDir) await page.screenshot({ path: path.join(shotDir, name) });
}

try {
  // 1. A person: touch to start, answer the tutorial, fly.
  const page = await context.newPage();
  watch(page);
  await page.goto(base);
  const hasGl = await page.evaluate(() => !!document.createElement('canvas').getContext('webgl2'));
  if (!hasGl) throw new Error('the browser gave no WebGL2 context');
  await waitFor(/analytics|tetherline: /, 60, 'start of the game');
  await sleep(1.5);
  await shot(page, 'WebStart.png');
  lines.length = 0;
  await page.touchscreen.tap(195, 600);
  const start = await waitFor(/"event":"level_start"/, 20, 'level start after a tap');
  if (!/"level_id":"level_1"/.test(start)) fail(`the first level started was not level_1: ${start}`);
  console.log(`level start seen: ${start}`);
  // The tutorial stops time at the first ring; a tap ends it and the next one fires the hook.
  await sleep(6);
  await shot(page, 'WebTutorial.png');
  for (let i = 0; i < 3; ++i) { await page.touchscreen.tap(195, 422); await sleep(0.7); }
  await sleep(1.6);
  await shot(page, 'WebFlight.png');
  await page.close();

  // 2. The autoplay wins the level in the page.
  lines.length = 0;
  const auto = await context.newPage();
  watch(auto);
  await auto.goto(base + '?autoplay=1');
  const finished = await waitFor(/"event":"level_finished"/, 480, 'level end under the autoplay');
  console.log(`level end seen: ${finished}`);
  const work = await waitFor(/^frame work /, 10, 'frame work figures');
  console.log(`browser ${work}`);
  // The won level is stored when the game goes on to the next one.
  await waitFor(/"event":"level_start","level_id":"level_2"/, 60, 'the next level after the win');
  await sleep(1);
  await auto.close();

  // 3. The stored level survives a reload.
  lines.length = 0;
  const again = await context.newPage();
  watch(again);
  await again.goto(base);
  await waitFor(/analytics|tetherline: /, 60, 'start of the game after the reload').catch(() => {});
  await sleep(1.5);
  await again.touchscreen.tap(195, 600);
  const second = await waitFor(/"event":"level_start"/, 20, 'level start after the reload');
  if (!/"level_id":"level_2"/.test(second)) fail(`after a won level 1 the stored level is not 2: ${second}`);
  else console.log('stored level after the reload: level_2');
  await again.close();

  // 4. The same measure natively, on the same level, drawing every frame as the page does.
  // Each side's logic (physics, scripts, routines, animation, interface: the sum of their median
  // times): building the frame is left out, as the browser only queues its GL calls while Mesa's
  // software driver draws inside them.
  const m = work.match(/logic ([\d.]+) ms/);
  if (nativeBinary && m) {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tetherline-web-native-'));
    const report = path.join(scratch, 'report.json');
    const run = spawnSync(nativeBinary, ['--autoplay', '--until-finished', '--level', '1', '--no-analytics', '--profile',
                                          '--mute', '--size', '1170x2532', '--data-dir', scratch, '--report', report],
                          { encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' }, timeout: 600000 });
    if (run.status !== 0) {
      fail(`the native run failed (${run.status}): ${run.stderr}`);
    } else {
      const profile = JSON.parse(fs.readFileSync(report, 'utf8')).profile;
      if (!profile?.frame) {
        fail('the native report has no frame profile');
      } else {
        let nativeMs = 0;
        for (const [name, row] of Object.entries(profile))
          if (typeof row === 'object' && !['frame', 'drawing', 'building the frame'].includes(name))
            nativeMs += row.median_us / 1000;
        const ratio = parseFloat(m[1]) / nativeMs;
        console.log(`native frame work level_1: median ${(profile.frame.median_us / 1000).toFixed(3)} ms, ` +
                    `p95 ${(profile.frame.p95_us / 1000).toFixed(3)} ms; logic ${nativeMs.toFixed(3)} ms; ` +
                    `browser / native ${ratio.toFixed(2)}`);
      }
    }
    fs.rmSync(scratch, { recursive: true, force: true });
  }
} catch (e) {
  fail(e.message);
  console.error(lines.slice(-20).join('\n'));
} finally {
  await browser.close();
  server.close();
}
