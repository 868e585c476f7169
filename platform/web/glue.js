// The page around the game: the clock, the picture, the best scores in the
// browser's storage and the rule of one game at a time. main.cpp decides;
// this carries out.
//
// Built into wobblix.js after the module's own code, so the exports
// (_wobblixStart and the rest) and the memory (HEAPU8) are in scope.
//
// ?test on the address stops the page's own clock and leaves out the messages
// of no interest to the game (pointer moves, focus, resizes), so a test can
// deliver the same messages as a sim script, through window.wobblixTest.
// ?test=live keeps the clock running.
//
// The sound is sound.js's; the keys, the pointer and the touch buttons are
// input.js's. Recording and the offer to post are replays.js's; watching is
// watch.js's.

Module.page = (() => {
  'use strict';

  const kWidth = 240;
  const kHeight = 296;
  const kScoreKey = 'wobblix/Wobblix.dat';
  const kLockName = 'wobblix';
  const Shows = ['playing', 'paused', 'ended', 'elsewhere'];
  const kWatchBars = ['run', 'watchbar', 'watch-links'];

  const params = new URLSearchParams(location.search);
  const testing = params.has('test');
  const ownClock = !testing || params.get('test') === 'live';

  const body = document.body;
  const screen = document.getElementById('screen');
  const picture = document.getElementById('picture');
  const label = document.getElementById('label');
  const buttons = document.getElementById('buttons');
  const stage = document.getElementById('stage');
  const corner = document.getElementById('toggle');
  const notice = document.getElementById('notice');
  const pauseButton = document.getElementById('pause');
  const muteButton = document.getElementById('mute');
  const context = picture.getContext('2d', { alpha: false });
  const sound = Module.sound;

  let shows = 'loading';
  let image = null;
  let firstFrame = true;
  let firstWatchedFrame = false;
  let heldByList = false;
  const log = { saves: 0, failedSaves: 0 };

  // --- What the page shows ---------------------------------------------------

  // The module gives the words for a paused game and an ended program, as
  // the desktop says them; these are the page's own.
  const labels = {
    elsewhere: 'Wobblix is already running in another tab\nClose it, then click here to play in this tab',
    broken: 'Wobblix cannot run in this browser',
    fetching: 'Loading the replay\u2026',
  };

  // The first line says what is going on; the others, smaller, what to do.
  function setLabel(text) {
    const [first, ...rest] = text.split('\n');
    label.textContent = first;
    for (const line of rest) {
      const more = document.createElement('small');
      more.textContent = line;
      label.append(more);
    }
  }

  function showState(name, text) {
    shows = name;
    body.dataset.shows = name;
    setLabel(text || labels[name] || '');
    pauseButton.setAttribute('aria-pressed', name === 'paused' ? 'true' : 'false');
    if (name === 'playing') clock.resume();
    else clock.stop();
    if (name === 'paused') sound.suspend();
    if (name === 'playing' || name === 'watching') sound.resumeIfUnlocked();
    if (name === 'ended' || name === 'elsewhere' || name === 'watching') lock.release();
  }

  // A message over the picture, for a moment.
  let noticeTimer = 0;
  function say(text, ms = 1200) {
    notice.textContent = text;
    notice.classList.add('shown');
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => notice.classList.remove('shown'), ms);
  }

  // --- The picture -----------------------------------------------------------

  function present(pointer, fromTick) {
    // The module's memory can grow, and then lives in a new buffer.
    if (!image || image.data.buffer !== HEAPU8.buffer || image.pointer !== pointer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, kWidth * kHeight * 4), kWidth, kHeight);
      image.pointer = pointer;
    }
    context.putImageData(image, 0, 0);
    if (fromTick && firstFrame) {
      firstFrame = false;
      performance.mark('wobblix-first-frame');
    }
    if (firstWatchedFrame) {
      firstWatchedFrame = false;
      performance.mark('wobblix-first-watched-frame');
    }
  }

  // The largest whole factor of device pixels that fits, so every pixel of
  // the picture is a square of whole device pixels. The touch buttons sit
  // below the picture, as the handheld's did below its screen; on a screen
  // lying on its side they flank it, where a picture below would be tiny.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const touch = body.classList.contains('touch');
    const wide = touch && innerWidth > innerHeight * 1.2;
    body.classList.toggle('wide', wide);
    const gap = 12;
    const buttonSize = Math.max(64, Math.min(96, Math.round(Math.min(innerWidth, innerHeight) * 0.14)));
    const reserveX = wide ? 2 * (buttonSize + gap) : 0;
    // Upright, the corner buttons get a row of their own below the others.
    const corners = touch && !wide ? corner.offsetHeight + 16 : 0;
    stage.style.bottom = corners + 'px';
    let reserveY = touch && !wide ? buttonSize + gap + corners : 0;
    if (body.classList.contains('watching')) {
      for (const id of kWatchBars) {
        const bar = document.getElementById(id);
        if (bar.offsetHeight > 0) reserveY += bar.offsetHeight + gap;
      }
    }
    const fit = Math.min((innerWidth - reserveX) * ratio / kWidth, (innerHeight - reserveY) * ratio / kHeight);
    const factor = Math.max(1, Math.floor(fit));
    const width = kWidth * factor / ratio;
    const height = kHeight * factor / ratio;
    screen.style.width = width + 'px';
    screen.style.height = height + 'px';
    buttons.style.width = wide ? '' : Math.max(width, Math.min(innerWidth - 16, 240)) + 'px';
    const root = document.documentElement.style;
    root.setProperty('--button-size', buttonSize + 'px');
    root.setProperty('--gap', gap + 'px');
  }

  function followResolution() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => { layout(); followResolution(); }, { once: true });
  }

  // --- The clock ---------------------------------------------------------------

  // Ticks on absolute deadlines, so the period does not drift; a late tick
  // (a busy or throttled tab) is delivered alone and the next deadline is a
  // whole period after it, so no burst ever follows.
  const clock = {
    period: 40,
    deadline: 0,
    handle: 0,
    armed: false,
    ticks: 0,
    set(period) {
      this.period = period;
      this.deadline = performance.now() + period;
      this.armed = true;
      this.schedule();
    },
    resume() {
      if (!this.armed) return;
      this.deadline = performance.now() + this.period;
      this.schedule();
    },
    stop() {
      clearTimeout(this.handle);
      this.handle = 0;
    },
    schedule() {
      this.stop();
      if (!ownClock || !this.armed || shows !== 'playing') return;
      this.handle = setTimeout(() => this.due(), Math.max(0, this.deadline - performance.now()));
    },
    due() {
      this.handle = 0;
      const now = performance.now();
      if (now < this.deadline) {
        this.schedule();
        return;
      }
      this.deadline += this.period;
      if (this.deadline <= now) this.deadline = now + this.period;
      ++this.ticks;
      _wobblixTick();
      this.schedule();
    },
  };

  // --- The best scores -----------------------------------------------------------

  let warnedSave = false;

  function loadScores(pointer, capacity) {
    let text;
    try {
      text = localStorage.getItem(kScoreKey);
    } catch (e) {
      return -1;
    }
    if (text === null) return -1;
    const length = Math.min(text.length, capacity);
    for (let i = 0; i < length; ++i) {
      const c = text.charCodeAt(i);
      HEAPU8[pointer + i] = c < 0x80 ? c : 0;
    }
    return length;
  }

  function saveScores(pointer, size) {
    const text = String.fromCharCode.apply(null, HEAPU8.subarray(pointer, pointer + size));
    try {
      localStorage.setItem(kScoreKey, text);
      log.saves++;
      return 1;
    } catch (e) {
      log.failedSaves++;
      if (!warnedSave) console.warn('Wobblix: the best scores were not saved: ' + e.message);
      warnedSave = true;
      return 0;
    }
  }

  // --- One game at a time ------------------------------------------------------

  // The tab that runs the game holds a lock of the site's; a second tab finds
  // it taken. A tab being reloaded lets go of it a moment after the new page
  // asks, so the new page waits that moment. Where the browser has no locks
  // (a page not served from localhost or https) every tab plays.
  const lock = {
    held: null,
    patienceMs: 1500,
    claim(then) {
      if (!navigator.locks || !navigator.locks.request || typeof AbortController !== 'function') {
        then(false);
        return;
      }
      const patience = new AbortController();
      const timer = setTimeout(() => patience.abort(), this.patienceMs);
      navigator.locks.request(kLockName, { signal: patience.signal }, () => {
        clearTimeout(timer);
        return new Promise((release) => {
          this.held = release;
          then(false);
        });
      }).catch((error) => {
        clearTimeout(timer);
        then(error && error.name === 'AbortError');
      });
    },
    release() {
      if (this.held) this.held();
      this.held = null;
    },
  };

  let starting = false;
  function newRun() {
    if (starting) return;
    starting = true;
    lock.claim((another) => {
      starting = false;
      firstFrame = true;
      _wobblixStart(another ? 1 : 0);
    });
  }

  function listen() {
    // A replay file dropped anywhere on the page is watched.
    const files = (event) => event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
    addEventListener('dragover', (event) => {
      if (!files(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      body.classList.add('dragging');
    });
    addEventListener('dragleave', (event) => { if (!event.relatedTarget) body.classList.remove('dragging'); });
    addEventListener('drop', (event) => {
      body.classList.remove('dragging');
      if (!files(event)) return;
      event.preventDefault();
      const file = event.dataTransfer.files[0];
      if (file) Module.watch.fromFile(file);
    });
    // Leaving the page ends the program the way a tap does, so a running game
    // is recorded and saved.
    addEventListener('pagehide', () => { if (shows === 'playing' || shows === 'paused') _wobblixLeave(); });
    // A page out of sight pauses, as the desktop's window may when it loses
    // the focus, and stays paused until the player plays on.
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden' && shows === 'playing') _wobblixSetPaused(1);
    });
  }

  // Once the page has all it needs, a worker keeps the site's files for the
  // next visit, with or without a network. A new build's worker waits until
  // then too, so it never serves half of a page the old one began.
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    const takeOver = (worker) => { if (worker) worker.postMessage('take-over'); };
    const returning = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.register('service-worker.js').then((registration) => {
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => { if (worker.state === 'installed') takeOver(worker); });
      });
      takeOver(registration.waiting);
      // Every visit asks whether the site has changed; offline it cannot tell.
      if (returning) registration.update().catch(() => {});
    }, (error) => console.warn('Wobblix: this page will not play offline: ' + error.message));
  }

  function begin() {
    Module.input.start();
    followResolution();
    listen();
    sound.decode();
    if (testing) {
      window.wobblixTest = {
        tick(count = 1) {
          for (let i = 0; i < count && shows === 'playing'; ++i) _wobblixTick();
        },
        shows: () => shows,
        screenState: () => _wobblixScreenState(),
        picture: () => picture.toDataURL('image/png'),
        sounds: () => sound.played.splice(0),
        decodedSounds: () => sound.buffers.filter(Boolean).length,
        saves: () => ({ saves: log.saves, failed: log.failedSaves }),
        ownTicks: () => clock.ticks,
        replay: () => Module.replays.current(),
        storedReplays: () => Module.replays.stored(),
        replaySaves: () => Object.assign({}, Module.replays.log),
      };
    }
    Module.replays.recoverLast();
    window.wobblixWatch = Module.watch.api;
    if (params.has('replay')) Module.watch.fromUrl(params.get('replay'));
    else newRun();
    keepForOffline();
  }

  Module.onRuntimeInitialized = begin;
  Module.onAbort = () => showState('broken');
  if (typeof WebAssembly !== 'object') showState('broken');
  layout();

  return {
    setTimer: (period) => clock.set(period),
    present,
    playSound: (index, dropIfBusy) => sound.play(index, dropIfBusy),
    loadScores,
    saveScores,
    show: (which, words) => showState(typeof which === 'number' ? Shows[which] : which, words),
    say,
    keyComplaint: (line, what) => Module.input.complaint(line, what),
    refuse: (text) => showState('refused', text),
    layout,
    shows: () => shows,
    describe(text) { picture.setAttribute('aria-label', text); },
    newRun,
    // The list of replays is open: a game being played pauses, and plays on
    // when it closes if the list paused it.
    hold(on) {
      if (on && shows === 'playing') {
        _wobblixSetPaused(1);
        heldByList = true;
      } else if (!on && heldByList) {
        heldByList = false;
        if (shows === 'paused') _wobblixSetPaused(0);
      }
    },
    // Before the module's first frame of a replay.
    watchingFrame() { firstWatchedFrame = true; },
    // Watching takes over from the game: a game being played ends as when
    // the page is left, so it is recorded.
    leavePlay() {
      if (shows === 'playing' || shows === 'paused') _wobblixLeave();
      lock.release();
    },
    startedAt: (pointer, capacity) => Module.replays.startedAt(pointer, capacity),
    replayAppend: (pointer, size) => Module.replays.append(pointer, size),
    replayOverwrite: (at, pointer, size) => Module.replays.overwrite(at, pointer, size),
    replayEnded: () => Module.replays.ended(),
    newBest: (pointer) => { Module.replays.newBest(pointer); },
    sound(gain, muted, words, aloud) {
      sound.setLevel(gain);
      muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
      if (aloud) say(words);
    },
  };
})();
