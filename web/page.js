// Zibo in the browser: loads the game (zibo.js) or the level editor (zibo-edit.js), feeds
// them the page's keys, pointer and gamepad, plays their sound, draws their frames on the
// canvas and keeps zibo.cfg and zibo.hi in the browser's storage (IndexedDB).
'use strict';

const ZiboPage = (() => {
  const params = new URLSearchParams(location.search);
  const statusLine = () => document.getElementById('status');
  const say = (text) => {
    const s = statusLine();
    if (s) s.textContent = text;
  };
  // Figures for docs/web.md and the browser test: load time, frame cost.
  const stats = { startedAt: performance.now(), firstFrameAt: 0, menuAt: 0, frames: 0, frameMsSum: 0, frameMsMax: 0, trace: [] };
  window.ziboStats = stats;

  // ---- level links: the level source, deflated, base64url in the fragment ----
  const MAX_LEVEL_BYTES = 65536;

  async function packLevel(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    let bin = '';
    for (const b of bytes) bin += String.fromCharCode(b);
    return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The level text of a link, or null when the link is broken or too large.
  async function unpackLevel(code) {
    try {
      const bin = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
      const bytes = Uint8Array.from(bin, (c) => c.charCodeAt(0));
      const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
      const parts = [];
      let size = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > MAX_LEVEL_BYTES) {
          reader.cancel();
          return null;
        }
        parts.push(value);
      }
      return new TextDecoder().decode(await new Blob(parts).arrayBuffer());
    } catch (e) {
      return null;
    }
  }

  function levelFromFragment() {
    const m = /^#level=([A-Za-z0-9_-]+)$/.exec(location.hash);
    return m ? m[1] : null;
  }

  function levelLink(code) {
    return new URL('index.html#level=' + code, location.href).href;
  }

  // ---- audio: 22050 Hz stereo from the game's mixer, started by the first key or click ----
  let audio = null;
  let audioRate = 0;
  let mod = null;

  function startAudio() {
    if (audio || !audioRate || !mod) {
      if (audio && audio.state === 'suspended') audio.resume();
      return;
    }
    try {
      audio = new AudioContext({ sampleRate: audioRate });
    } catch (e) {
      audio = new AudioContext();
    }
    const block = 1024;
    const node = audio.createScriptProcessor(block, 0, 2);
    // Frames rendered at the game's rate per output block (more when the device is faster).
    const ratio = audioRate / audio.sampleRate;
    const need = Math.ceil(block * ratio) + 2;
    const bufL = mod._malloc(need * 4), bufR = mod._malloc(need * 4);
    let carryL = 0, carryR = 0, phase = 0;
    node.onaudioprocess = (e) => {
      const outL = e.outputBuffer.getChannelData(0), outR = e.outputBuffer.getChannelData(1);
      if (ratio === 1) {
        mod._web_audio_fill(bufL, bufR, block);
        outL.set(mod.HEAPF32.subarray(bufL >> 2, (bufL >> 2) + block));
        outR.set(mod.HEAPF32.subarray(bufR >> 2, (bufR >> 2) + block));
        return;
      }
      // Linear resampling for a device that refuses 22050 Hz.
      const n = Math.floor(phase + block * ratio);
      mod._web_audio_fill(bufL, bufR, n);
      const L = mod.HEAPF32.subarray(bufL >> 2, (bufL >> 2) + n), R = mod.HEAPF32.subarray(bufR >> 2, (bufR >> 2) + n);
      for (let i = 0; i < block; i++) {
        const pos = i * ratio - (1 - phase);
        const k = Math.floor(pos), f = pos - k;
        const l0 = k < 0 ? carryL : L[k], r0 = k < 0 ? carryR : R[k];
        const l1 = L[Math.min(k + 1, n - 1)], r1 = R[Math.min(k + 1, n - 1)];
        outL[i] = l0 + (l1 - l0) * f;
        outR[i] = r0 + (r1 - r0) * f;
      }
      if (n > 0) {
        carryL = L[n - 1];
        carryR = R[n - 1];
      }
      phase = phase + block * ratio - n;
    };
    node.connect(audio.destination);
  }

  // ---- storage: zibo.cfg and zibo.hi live in /save, an IndexedDB folder ----
  let syncing = false, syncAgain = false;
  function syncSaves(done) {
    if (!mod) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    mod.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('zibo: saving to the browser storage failed', err);
      if (syncAgain) {
        syncAgain = false;
        syncSaves(done);
      } else if (done) {
        done();
      }
    });
  }

  // The display filter: ?zoom=0..5, else the one the last run's settings file names (the
  // game writes it there but reads it only from its command line).
  function zoomArgs(FS) {
    let zoom = params.get('zoom');
    if (zoom === null) {
      try {
        const m = /(?:^|\n)gfxmode=(\d+)/.exec(FS.readFile('/save/zibo.cfg', { encoding: 'utf8' }));
        if (m) zoom = String(Number(m[1]) >> 3);
      } catch (e) {
        zoom = null;
      }
    }
    return zoom !== null && /^[0-5]$/.test(zoom) ? ['-zoom', zoom] : [];
  }

  // ---- start ----
  async function fetchBytes(url) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ': ' + r.status);
    return new Uint8Array(await r.arrayBuffer());
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('cannot load ' + src));
      document.head.appendChild(s);
    });
  }

  // kind: 'game' or 'edit'. Options: onSaved(name, text) for the editor's saves.
  async function start(kind, options = {}) {
    const canvas = document.getElementById('screen');
    const ctx = canvas.getContext('2d');
    let image = null;
    let ended = false;
    let storePending = false;

    // A script for the game's script mode, named beside the page (a plain file name only).
    const scriptName = params.get('script');
    if (scriptName !== null && !/^[A-Za-z0-9_][A-Za-z0-9_.-]*$/.test(scriptName)) {
      say('The script name must be a plain file name beside the page.');
      return;
    }
    const code = levelFromFragment();
    let levelText = null;
    if (code) {
      levelText = await unpackLevel(code);
      if (levelText === null) {
        say('This level link is broken.');
        return;
      }
    }
    // A level link on the game's page plays it in the editor's engine, without the editor.
    const program = kind === 'edit' || levelText !== null ? 'zibo-edit' : 'zibo';
    const args = [];
    if (kind === 'edit') args.push(levelText !== null ? 'level.txt' : 'new-level.txt');
    else if (levelText !== null) args.push('--play', 'level.txt');

    say('Loading…');
    const [archives, scriptText] = await Promise.all([
      Promise.all(['gfx', 'sfx', 'maps'].map((n) => fetchBytes('data/' + n + '.ksa'))),
      scriptName ? fetchBytes(scriptName) : Promise.resolve(null),
      loadScript(program + '.js'),
    ]);
    const factory = program === 'zibo' ? window.ZiboGame : window.ZiboEdit;

    const Module = {
      canvas,
      arguments: args,
      print: (line) => {
        stats.trace.push(line);
        if (!stats.menuAt && / screen menu$/.test(line)) stats.menuAt = performance.now();
        if (options.onPrint) options.onPrint(line);
        console.log(line);
      },
      printErr: (line) => {
        console.warn(line);
        if (/^zibo(-edit)?: /.test(line)) say(line.replace(/^zibo(-edit)?: /, ''));
      },
      preRun: [
        (m) => {
          mod = m;
          window.ziboModule = m;
          const FS = m.FS;
          FS.mkdirTree('/zibo/data');
          ['gfx', 'sfx', 'maps'].forEach((n, i) => FS.writeFile('/zibo/data/' + n + '.ksa', archives[i]));
          FS.mkdir('/save');
          FS.mount(m.IDBFS, {}, '/save');
          // The game writes its files in its folder; these links put them in storage.
          FS.symlink('/save/zibo.cfg', '/zibo/zibo.cfg');
          FS.symlink('/save/zibo.hi', '/zibo/zibo.hi');
          if (levelText !== null) FS.writeFile('/zibo/level.txt', levelText);
          if (scriptText) {
            FS.writeFile('/zibo/script.txt', scriptText);
            m.ENV.ZIBO_SCRIPT = '/zibo/script.txt';
          }
          if (params.get('trace') === '1' || scriptText) m.ENV.ZIBO_TRACE = '-';
          FS.chdir('/zibo');
          m.addRunDependency('saves');
          FS.syncfs(true, (err) => {
            if (err) console.warn('zibo: the browser storage cannot be read', err);
            if (program === 'zibo') args.push(...zoomArgs(FS));
            m.removeRunDependency('saves');
          });
        },
      ],
      ziboMode: (w, h) => {
        canvas.width = w;
        canvas.height = h;
        canvas.style.width = Math.max(640, w) + 'px';
        image = ctx.createImageData(w, h);
      },
      ziboPresent: (pixels, w, h) => {
        if (!image || image.width !== w || image.height !== h) image = ctx.createImageData(w, h);
        image.data.set(pixels);
        ctx.putImageData(image, 0, 0);
      },
      ziboFrame: (ms) => {
        if (!stats.firstFrameAt) {
          stats.firstFrameAt = performance.now();
          say(kind === 'edit' ? '' : 'Arrows move, Return acts, D pauses. Click or press a key for sound.');
        }
        stats.frames++;
        stats.frameMsSum += ms;
        if (ms > stats.frameMsMax) stats.frameMsMax = ms;
        pollGamepad();
      },
      ziboCursor: (shown) => {
        canvas.style.cursor = shown ? 'crosshair' : 'none';
      },
      // The game saved a file: copy the saves to IndexedDB once this event is over.
      ziboStored: () => {
        if (!storePending) {
          storePending = true;
          setTimeout(() => {
            storePending = false;
            syncSaves();
          }, 0);
        }
      },
      ziboAudioOpen: (rate) => {
        audioRate = rate;
      },
      ziboQuit: () => {
        ended = true;
        syncSaves(() => {
          window.ziboEnded = true;
          say(kind === 'edit' ? 'The editor has closed. Reload the page to edit again.'
            : 'The game has ended. Reload the page to play again.');
        });
        if (audio) audio.suspend();
      },
    };

    function pollGamepad() {
      if (!navigator.getGamepads) return;
      const pad = Array.from(navigator.getGamepads()).find((p) => p && p.connected);
      if (!pad) return;
      let bits = 0;
      pad.buttons.forEach((b, i) => {
        if (i < 16 && b.pressed) bits |= 1 << i;
      });
      const axis = (i) => Math.round(Math.max(-1, Math.min(1, pad.axes[i] || 0)) * 32767);
      mod._web_gamepad(bits >>> 0, axis(0), axis(1));
    }

    // Keys: the page keeps the ones the game knows from the browser (arrows scroll, Ctrl+S saves the page).
    const key = (down) => (e) => {
      if (!mod || ended) return;
      startAudio();
      const handled = mod.ccall('web_key', 'number', ['string', 'number'], [e.code, down ? 1 : 0]);
      if (handled && !(e.code === 'F5' || e.code === 'F11' || e.code === 'F12')) e.preventDefault();
    };
    window.addEventListener('keydown', key(true));
    window.addEventListener('keyup', key(false));
    const pointer = (kind2) => (e) => {
      if (!mod || ended) return;
      if (kind2 === 1) {
        startAudio();
        canvas.focus();
      }
      const r = canvas.getBoundingClientRect();
      const x = Math.floor(((e.clientX - r.left) * canvas.width) / r.width);
      const y = Math.floor(((e.clientY - r.top) * canvas.height) / r.height);
      mod._web_pointer(kind2, x, y, [1, 2, 3][e.button] || 1);
      e.preventDefault();
    };
    canvas.addEventListener('mousedown', pointer(1));
    window.addEventListener('mouseup', pointer(2));
    canvas.addEventListener('mousemove', pointer(0));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    // Leaving the page: the game's files are written and stored as at the game's own end.
    const leave = () => {
      if (!mod || ended) return;
      mod._web_save();
      syncSaves();
    };
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') leave();
    });
    window.addEventListener('pagehide', leave);

    await factory(Module);
    if (navigator.userActivation && navigator.userActivation.hasBeenActive) startAudio();
    return mod;
  }

  return { start, packLevel, unpackLevel, levelLink, say, stats };
})();
