// Watching a replay: ?replay=URL (this site's only) or a .wob file dropped on
// the page. watch.cpp plays it; this paces it by the page's clock and works
// the controls: play and pause, the speed, and the position, where a seek
// plays the replay again from its start at full speed. In a frame of another
// page of this site (a board's watch page) only the picture and the controls
// show.
//
// Built into wobblix.js after glue.js; glue.js starts it and hands it the keys.

Module.watch = (() => {
  'use strict';

  const kTickMs = 40;  // the game's own pace, for the clock shown
  const kMaxBytes = 16 * 1024 * 1024;
  const kSpeeds = [1, 2, 4, 16];

  const params = new URLSearchParams(location.search);
  const testing = params.has('test');
  const ownClock = !testing || params.get('test') === 'live';

  const body = document.body;
  const playPause = document.getElementById('play-pause');
  const speedButtons = Array.from(document.querySelectorAll('#speeds button'));
  const position = document.getElementById('position');
  const time = document.getElementById('time');
  const about = document.getElementById('run');
  const links = document.getElementById('watch-links');

  let active = false;
  let loaded = false;
  let playing = false;
  let speed = 1;
  let total = 0;
  let frame = 0;
  let seekTo = -1;
  let seekFrame = 0;
  let source = { text: '', name: 'replay.wob' };
  let shownInfo = '';
  let shown = { name: '', games: [] };
  let verdictGames = [];
  let judged = false;
  let fileUrl = '';

  function clockText(ticks) {
    const seconds = Math.floor((ticks * kTickMs) / 1000);
    const h = Math.floor(seconds / 3600);
    const m = Math.floor((seconds % 3600) / 60);
    const s = String(seconds % 60).padStart(2, '0');
    return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
  }

  function showPosition() {
    const at = _wobblixWatchTicks();
    if (seekTo < 0) position.value = String(at);
    const text = `${clockText(at)} / ${clockText(total)}`;
    time.textContent = text;
    position.setAttribute('aria-valuetext', `${clockText(at)} of ${clockText(total)}`);
  }

  function showPlaying(on) {
    playing = on;
    playPause.textContent = on ? 'Pause' : 'Play';
    body.dataset.watch = on ? 'playing' : 'paused';
  }

  // --- Where the replay comes from -------------------------------------------------------

  function enter() {
    if (active) return;
    active = true;
    let framed = false;
    try {
      framed = window.self !== window.top;
    } catch (e) {
      framed = true;
    }
    body.classList.add('watching');
    body.classList.toggle('embedded', framed);
    Module.page.leavePlay();
    Module.page.describe('Wobblix: a replay of a run');
    Module.page.show('fetching');
    Module.page.layout();
  }

  function refuse(text) {
    enter();
    loaded = false;
    stop();
    Module.page.refuse(text);
  }

  async function readLimited(response) {
    const length = Number(response.headers.get('content-length') || 0);
    if (length > kMaxBytes) throw new Error('the replay is too large to watch');
    if (!response.body || !response.body.getReader) return response.text();
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > kMaxBytes) {
        reader.cancel().catch(() => {});
        throw new Error('the replay is too large to watch');
      }
      parts.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return new TextDecoder().decode(bytes);
  }

  // A board's replay, /runs/RUN.wob, has its name and games at /api/runs/RUN.
  async function boardInfo(url) {
    const match = /^(.*)\/runs\/([A-Za-z0-9_-]+)\.wob$/.exec(url.pathname);
    if (!match) return null;
    try {
      const response = await fetch(`${match[1]}/api/runs/${match[2]}`, { credentials: 'same-origin', headers: { accept: 'application/json' } });
      return response.ok ? await response.json() : null;
    } catch (e) {
      return null;
    }
  }

  async function fromUrl(value) {
    enter();
    let url;
    try {
      url = new URL(value, location.href);
    } catch (e) {
      refuse('That is not the address of a replay.');
      return;
    }
    if (url.origin !== location.origin) {
      refuse('Only replays from this site can be watched here.');
      return;
    }
    const info = boardInfo(url);
    let text;
    try {
      const response = await fetch(url, { credentials: 'same-origin' });
      if (!response.ok) throw new Error(response.status === 404 ? 'there is no such replay' : `the server answered ${response.status}`);
      text = await readLimited(response);
    } catch (error) {
      refuse(`The replay could not be loaded: ${error.message}.`);
      return;
    }
    const name = decodeURIComponent(url.pathname.split('/').pop() || 'replay.wob');
    if (!start(text, name)) return;
    const known = await info;
    if (known && typeof known.name === 'string' && Array.isArray(known.games)) describe(known.name, known.games);
    else judge();
  }

  async function fromFile(file) {
    enter();
    if (file.size > kMaxBytes) {
      refuse('That file is too large to be a replay.');
      return;
    }
    let text;
    try {
      text = await file.text();
    } catch (error) {
      refuse(`The file could not be read: ${error.message}.`);
      return;
    }
    if (start(text, file.name)) judge();
  }

  function fromText(text, name) {
    enter();
    if (start(text, name)) judge();
  }

  // The replay's own verdict, when no board has said what the run scored and
  // someone will read it: after the first frame, as it plays the replay through.
  function judge() {
    if (body.classList.contains('embedded')) return;
    setTimeout(() => {
      if (!loaded) return;
      try {
        verdictGames = JSON.parse(UTF8ToString(_wobblixWatchGames(performance.now())));
      } catch (e) {
        verdictGames = [];
      }
      describe(shown.name, verdictGames);
      showPosition();
      if (_wobblixWatchOver()) ended();
      judged = true;
    }, 0);
  }

  // Who played it (a board's name, else the file's) and its best game.
  function describe(name, games, failure = '') {
    shown = { name, games };
    const best = games.reduce((a, b) => (!a || b.score > a.score ? b : a), null);
    const parts = [name];
    if (best) parts.push(`game ${best.type}, ${best.well} well: score ${String(best.score).padStart(5, '0')}, level ${best.level}`);
    if (failure) parts.push(failure);
    shownInfo = parts.join(' \u2014 ');
    about.textContent = shownInfo;
    about.classList.remove('hidden');
    Module.page.layout();
  }

  // --- Playing it -------------------------------------------------------------------------

  function start(text, name) {
    stop();
    source = { text, name };
    const bytes = new TextEncoder().encode(text);
    const pointer = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, pointer);
    Module.page.watchingFrame();
    const ok = _wobblixWatchLoad(pointer, bytes.length, performance.now());
    _free(pointer);
    if (!ok) {
      refuse(`This replay cannot be watched: ${UTF8ToString(_wobblixWatchError()).replace(/^wobblix-sim: /, '')}`);
      return false;
    }
    loaded = true;
    judged = false;
    verdictGames = [];
    describe(name, verdictGames);
    Module.page.show('watching');
    total = _wobblixWatchTotalTicks();
    position.max = String(total);
    position.value = '0';
    showLinks(name);
    showPosition();
    showPlaying(false);
    _wobblixWatchSpeed(speed);
    if (ownClock) play();
    return true;
  }

  function showLinks(name) {
    links.textContent = '';
    if (fileUrl) URL.revokeObjectURL(fileUrl);
    fileUrl = URL.createObjectURL(new Blob([source.text], { type: 'text/plain' }));
    const keep = document.createElement('a');
    keep.href = fileUrl;
    keep.download = /\.wob$/i.test(name) ? name : `${name}.wob`;
    keep.textContent = 'Download this replay';
    const back = document.createElement('a');
    back.href = './';
    back.textContent = 'Play Wobblix';
    links.append(keep, ' \u00b7 ', back);
    links.classList.remove('hidden');
    Module.page.layout();
  }

  function stop() {
    cancelAnimationFrame(frame);
    frame = 0;
  }

  function run() {
    frame = 0;
    if (!playing) return;
    const wait = _wobblixWatchRun(performance.now());
    showPosition();
    if (wait < 0) {
      if (_wobblixWatchOver()) {
        _wobblixWatchPause(1, performance.now());
        showPlaying(false);
        ended();
      }
      return;
    }
    frame = requestAnimationFrame(run);
  }

  function play() {
    if (!loaded) return;
    if (_wobblixWatchOver()) seekNow(0);
    _wobblixWatchPause(0, performance.now());
    showPlaying(true);
    if (ownClock && !frame) frame = requestAnimationFrame(run);
  }

  function pause() {
    if (!loaded) return;
    _wobblixWatchPause(1, performance.now());
    showPlaying(false);
    stop();
  }

  function setSpeed(value) {
    if (!kSpeeds.includes(value)) return;
    speed = value;
    for (const button of speedButtons) button.setAttribute('aria-pressed', Number(button.dataset.speed) === value ? 'true' : 'false');
    if (loaded) _wobblixWatchSpeed(value);
  }

  function seekNow(tick) {
    _wobblixWatchSeek(Math.max(0, Math.min(total, Math.floor(tick))), performance.now());
    showPosition();
    if (_wobblixWatchOver()) ended();
  }

  // A replay whose own check fails says so at its end.
  function ended() {
    const failure = UTF8ToString(_wobblixWatchFailure()).replace(/^wobblix-sim: /, '');
    if (failure && !shownInfo.endsWith(failure)) describe(shown.name, shown.games, `its proof does not hold: ${failure}`);
  }

  // The slider asks at its own pace; one seek a frame is enough.
  function seekSoon(tick) {
    seekTo = tick;
    if (seekFrame) return;
    seekFrame = requestAnimationFrame(() => {
      seekFrame = 0;
      const to = seekTo;
      seekTo = -1;
      if (loaded && to >= 0) seekNow(to);
    });
  }

  playPause.addEventListener('click', () => (playing ? pause() : play()));
  document.getElementById('picture').addEventListener('click', () => {
    if (active) playing ? pause() : play();
  });
  for (const button of speedButtons) button.addEventListener('click', () => setSpeed(Number(button.dataset.speed)));
  position.addEventListener('input', () => seekSoon(Number(position.value)));

  // Keys on the page itself (not on a control): Space or K plays and
  // pauses, 1 2 4 and 6 choose the speed, Home goes back to the start.
  function key(event) {
    if (event.type !== 'keydown' || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.target && event.target.closest && event.target.closest('button, input, a, select, textarea')) return;
    const speeds = { 1: 1, 2: 2, 4: 4, 6: 16 };
    if (event.key === ' ' || event.key === 'k') {
      playing ? pause() : play();
    } else if (speeds[event.key]) {
      setSpeed(speeds[event.key]);
    } else if (event.key === 'Home' && loaded) {
      seekNow(0);
    } else {
      return;
    }
    event.preventDefault();
  }

  return {
    fromUrl,
    fromFile,
    fromText,
    active: () => active,
    key,
    // For tests and for a page that frames this one: the frame of the
    // moment just after tick N is in the canvas when the promise settles.
    api: {
      seek(tick) {
        seekNow(tick);
        return new Promise((resolve) => requestAnimationFrame(() => resolve(_wobblixWatchTicks())));
      },
      play,
      pause,
      speed: setSpeed,
      ticks: () => _wobblixWatchTicks(),
      total: () => total,
      playing: () => playing,
      loaded: () => loaded,
      over: () => loaded && _wobblixWatchOver() === 1,
      about: () => shownInfo,
      // The replay's own verdict is in (when the page works one out).
      judged: () => judged,
    },
  };
})();
