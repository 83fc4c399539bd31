// The browser build in headless Chromium: a whole scripted game with no console error, its
// menu and play frames against the native build's, the saves after a reload, a level link,
// and the editor painting a tile and giving a verdict. Prints the load and frame figures.
//   node web/test/web-test.js BUILD_WEB_DIR NATIVE_GAME CHROMIUM
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const [webDir, nativeGame, chromium] = process.argv.slice(2).map((p) => path.resolve(p));
const testDir = __dirname;
const levelOne = path.join(testDir, '..', '..', 'assets', 'levels', 'normal', 'zibo-001.txt');

let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok) {
    passed++;
    console.log('ok   ' + what);
  } else {
    failed++;
    console.log('FAIL ' + what + (detail ? ': ' + detail : ''));
  }
}

// ---- a static server for build-web/ on a free loopback port ----
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- BMP frames as 5-6-5 words, the game's own colours ----
function frame565(buf) {
  const off = buf.readUInt32LE(10), w = buf.readInt32LE(18), h0 = buf.readInt32LE(22), bpp = buf.readUInt16LE(28);
  if (bpp !== 24) throw new Error('expected a 24-bit picture, got ' + bpp);
  const h = Math.abs(h0), stride = (w * 3 + 3) & ~3, out = new Uint16Array(w * h);
  for (let y = 0; y < h; y++) {
    const row = off + stride * (h0 > 0 ? h - 1 - y : y);
    for (let x = 0; x < w; x++) {
      const b = buf[row + 3 * x], g = buf[row + 3 * x + 1], r = buf[row + 3 * x + 2];
      out[y * w + x] = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    }
  }
  return { w, h, px: out };
}

function compareFrames(name, webBmp, nativeBmp) {
  const a = frame565(webBmp), b = frame565(nativeBmp);
  let diff = 0;
  if (a.w === b.w && a.h === b.h) for (let i = 0; i < a.px.length; i++) diff += a.px[i] !== b.px[i];
  check(a.w === b.w && a.h === b.h && diff === 0, name + ' frame equals the native frame',
    `${a.w}x${a.h} against ${b.w}x${b.h}, ${diff} pixels differ`);
}

// The native game on the same script, in a scratch folder: its shots are the reference.
function nativeShots(script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zibo-web-native-'));
  fs.symlinkSync(path.join(webDir, 'data'), path.join(dir, 'data'));
  fs.copyFileSync(path.join(testDir, script), path.join(dir, 'script.txt'));
  execFileSync(nativeGame, [], {
    cwd: dir, stdio: 'ignore', timeout: 120000,
    env: { ...process.env, ZIBO_SCRIPT: 'script.txt', SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' },
  });
  return dir;
}

async function main() {
  for (const f of ['session.txt', 'continue.txt', 'linkplay.txt', 'editpaint.txt'])
    fs.copyFileSync(path.join(testDir, f), path.join(webDir, f));
  const server = await serve(webDir);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--mute-audio', '--disable-gpu'],
  });
  const errors = [];
  async function open(url) {
    const page = await browser.newPage();
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(url + ': ' + m.text());
    });
    page.on('pageerror', (e) => errors.push(url + ': ' + e.message));
    await page.goto(base + url);
    return page;
  }
  const ended = (page, ms = 180000) => page.waitForFunction('window.ziboEnded === true', { timeout: ms, polling: 100 });
  const trace = (page) => page.evaluate(() => window.ziboStats.trace);
  const readFile = (page, file) => page.evaluate((f) => {
    const m = window.ziboModule;
    return m.FS.analyzePath(f).exists ? Array.from(m.FS.readFile(f)) : null;
  }, file);

  try {
    // 1. A whole game, from the intro to the highscore table, in script mode.
    let page = await open('index.html?script=session.txt');
    await ended(page);
    let lines = await trace(page);
    const story = ['screen intro', 'screen menu', 'won 1 lives 4', 'fall 2 lives 0', 'screen entry', 'highscore', 'quit'];
    let at = -1, missing = null;
    for (const s of story) {
      const k = lines.findIndex((l, i) => i > at && l.replace(/^\d+ /, '').startsWith(s));
      if (k < 0 && !missing) missing = s;
      if (k >= 0) at = k;
    }
    check(!missing, 'the scripted game goes from the intro through level 1 to the highscores', 'no "' + missing + '"');
    const native = nativeShots('session.txt');
    for (const shot of ['menu.bmp', 'play.bmp']) {
      const web = await readFile(page, '/zibo/' + shot);
      check(web !== null, shot + ' written in the browser');
      if (web) compareFrames(shot, Buffer.from(web), fs.readFileSync(path.join(native, shot)));
    }
    const hi = await readFile(page, '/save/zibo.hi');
    check(hi && hi.length === 66 && Buffer.from(hi).includes('WEB'), 'zibo.hi stored with the new name');
    await page.close();

    // 2. The saves after a reload: CONTINUE starts at level 2, whose password the settings keep.
    page = await open('index.html?script=continue.txt');
    await ended(page);
    lines = await trace(page);
    check(lines.some((l) => / level 2 lives 3 score 0 /.test(l + ' ')), 'after a reload CONTINUE starts level 2',
      lines.filter((l) => /level/.test(l)).join(' | '));
    const hi2 = await readFile(page, '/save/zibo.hi');
    check(hi2 && Buffer.from(hi2).includes('WEB'), 'the highscore survives the reload');
    await page.close();

    // 3. A level link opens the game's page and plays that level.
    page = await open('edit.html');
    await page.waitForFunction('window.ziboStats.firstFrameAt > 0', { timeout: 60000 });
    const code = await page.evaluate((t) => ZiboPage.packLevel(t), fs.readFileSync(levelOne, 'utf8'));
    await page.close();
    page = await open('index.html?script=linkplay.txt#level=' + code);
    await ended(page);
    lines = await trace(page);
    check(lines.some((l) => / won /.test(l + ' ')), 'the level from the link is played and won', lines.slice(-5).join(' | '));
    await page.close();
    page = await open('index.html#level=not-a-level');
    await page.waitForFunction(() => /broken/.test(document.getElementById('status').textContent), { timeout: 30000 });
    check(true, 'a broken level link says so');
    await page.close();

    // The editor's buttons: "Share as link" gives a link holding the saved level; "Open…"
    // loads a source file into the editor.
    page = await open('edit.html');
    await page.waitForFunction('window.ziboStats.firstFrameAt > 0', { timeout: 60000 });
    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('link').value !== '', { timeout: 30000 });
    const link = await page.$eval('#link', (e) => e.value);
    const shared = await page.evaluate((l) => ZiboPage.unpackLevel(new URL(l).hash.slice('#level='.length)), link);
    const savedNew = await readFile(page, '/zibo/new-level.txt');
    check(link.startsWith(base + 'index.html#level=') && savedNew && shared === Buffer.from(savedNew).toString(),
      'Share as link holds the saved level', link);
    const input = await page.$('#open');
    await input.uploadFile(levelOne);
    // The page reloads with the level in its fragment.
    await page.waitForFunction(() => location.hash.startsWith('#level=') && window.ziboStats &&
      window.ziboStats.firstFrameAt > 0, { timeout: 60000, polling: 200 });
    const opened = await readFile(page, '/zibo/level.txt');
    check(opened && Buffer.from(opened).toString() === fs.readFileSync(levelOne, 'utf8'), 'Open… loads a level file');
    // The real pointer and keys: a right click erases the tile in column 5, row 6; Ctrl+S saves.
    const box = await (await page.$('#screen')).boundingBox();
    await page.mouse.click(box.x + 32 * 4 + 16, box.y + 96 + 32 * 5 + 16, { button: 'right' });
    await new Promise((r) => setTimeout(r, 300));
    await page.keyboard.down('Control');
    await page.keyboard.press('s');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => window.ziboStats.trace.some((l) => /saved/.test(l)), { timeout: 30000 });
    const erased = Buffer.from(await readFile(page, '/zibo/level.txt')).toString().split('\n');
    const row6 = erased[erased.indexOf('grid:') + 6] || '';
    check(row6 === '...S.1111111111#....', 'a right click erases a tile and Ctrl+S saves', JSON.stringify(row6));
    await page.close();

    // 4. The editor paints a tile, shows a verdict and saves the source.
    page = await open('edit.html?script=editpaint.txt');
    await ended(page);
    lines = await trace(page);
    check(lines.some((l) => / verdict /.test(l)), 'the editor shows a verdict', lines.join(' | '));
    const saved = await readFile(page, '/zibo/new-level.txt');
    const grid = saved ? Buffer.from(saved).toString().split('\n') : [];
    const row = grid[grid.indexOf('grid:') + 5] || '';
    check(row[4] === '1', 'the painted tile is in the saved source', JSON.stringify(row));
    await page.close();

    // 5. Figures: a player's load, intro skipped by keys, then a few seconds of play.
    page = await open('index.html?trace=1');
    await page.waitForFunction('window.ziboStats.firstFrameAt > 0', { timeout: 60000 });
    const firstFrame = await page.evaluate(() => window.ziboStats.firstFrameAt);
    for (let i = 0; i < 40; i++) {
      const seen = await page.evaluate(() => window.ziboStats.trace.some((l) => /screen menu/.test(l)));
      if (seen) break;
      await page.keyboard.press('Enter');
      await new Promise((r) => setTimeout(r, 250));
    }
    const menuAt = await page.evaluate(() => {
      const k = window.ziboStats.trace.findIndex((l) => /screen menu/.test(l));
      return k;
    });
    check(menuAt >= 0, 'a player reaches the menu with keys');
    const colours = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    });
    check(colours > 16, 'the canvas shows the menu', colours + ' colours');
    // The menu music, as the page's audio node would get it.
    const level = await page.evaluate(() => {
      const m = window.ziboModule, n = 8192, l = m._malloc(n * 4), r = m._malloc(n * 4);
      m._web_audio_fill(l, r, n);
      let sum = 0;
      for (let i = 0; i < n; i++) sum += m.HEAPF32[(l >> 2) + i] ** 2 + m.HEAPF32[(r >> 2) + i] ** 2;
      m._free(l);
      m._free(r);
      return Math.sqrt(sum / (2 * n));
    });
    check(level > 0.001, 'the menu music plays', 'level ' + level);
    // Leaving the page saves while the game waits between frames: both files, completely.
    const saves = await page.evaluate(() => {
      const m = window.ziboModule;
      m._web_save();
      return m.FS.readdir('/save').filter((n) => n[0] !== '.').sort().join(' ');
    });
    check(saves === 'zibo.cfg zibo.hi', 'a save from the page writes both files', saves);
    // A gamepad (as the page reads it each frame): button 0 starts, the d-pad walks level 1.
    const pad = (bits) => page.evaluate((b) => window.ziboModule._web_gamepad(b, 0, 0), bits);
    await pad(1);
    await new Promise((r) => setTimeout(r, 200));
    await pad(0);
    await new Promise((r) => setTimeout(r, 400));
    await page.keyboard.press('Enter');
    await page.evaluate(() => Object.assign(window.ziboStats, { frames: 0, frameMsSum: 0, frameMsMax: 0 }));
    await pad(1 << 15);
    await new Promise((r) => setTimeout(r, 3000));
    await pad(0);
    await new Promise((r) => setTimeout(r, 300));
    await pad(1);  // confirms the win
    await new Promise((r) => setTimeout(r, 300));
    await pad(0);
    await new Promise((r) => setTimeout(r, 300));
    const padWon = await page.evaluate(() => window.ziboStats.trace.some((l) => / won 1 /.test(l + ' ')));
    check(padWon, 'a gamepad starts the game and walks level 1 to its end',
      (await page.evaluate(() => window.ziboStats.trace.slice(-6))).join(' | '));
    const s = await page.evaluate(() => window.ziboStats);
    console.log(`figure: first frame ${Math.round(firstFrame)} ms after navigation, menu at ${Math.round(s.menuAt)} ms ` +
      `with the intro skipped by keys (page script ran at ${Math.round(s.startedAt)} ms)`);
    console.log(`figure: play frames ${s.frames}, mean ${(s.frameMsSum / Math.max(1, s.frames)).toFixed(2)} ms, max ${s.frameMsMax.toFixed(2)} ms of 33`);
    await page.close();

    // A display filter: the enlarged 640 x 480 mode, kept for the next visit by the settings file.
    page = await open('index.html?zoom=2&script=continue.txt');
    await ended(page);
    const mode = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    check(mode[0] === 640 && mode[1] === 480, 'zoom 2 shows the game at 640 x 480', mode.join(' x '));
    await page.close();
    page = await open('index.html');
    await page.waitForFunction('window.ziboStats.firstFrameAt > 0', { timeout: 60000 });
    const kept = await page.evaluate(() => document.getElementById('screen').width);
    check(kept === 640, 'the filter chosen last time is used again', String(kept));
    await page.close();

    check(errors.length === 0, 'no console error on any page', errors.join(' | '));
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log('FAIL ' + e.stack);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
