// The player's runs as replays: the text main.cpp hands over, kept in the
// browser's storage (the last runs, and every run with a new best score, as
// the desktop keeps its folder), and after a new best, the offer to post the
// game to the board that serves the page, or to keep it as a file.
//
// Built into wobblix.js after glue.js; Module.page hands the calls on here.

Module.replays = (() => {
  'use strict';

  const kDatabase = 'wobblix';
  const kStore = 'replays';
  const kNameKey = 'wobblix/board-name';
  const kNoBest = '-----';
  // A run's last lines, kept where a write is done at once: the page may be
  // on its way out, and a database write then never ends.
  const kLastKey = 'wobblix/last-replay';

  const offer = document.getElementById('offer');
  const offerTitle = document.getElementById('offer-title');
  const postForm = document.getElementById('post-form');
  const postName = document.getElementById('post-name');
  const postButton = document.getElementById('post');
  const download = document.getElementById('download');
  const result = document.getElementById('post-result');
  const closeButton = document.getElementById('offer-close');
  const dialog = document.getElementById('replays');
  const list = document.getElementById('replays-list');

  // The run being recorded: its text so far, as the desktop would have it on disk.
  let run = null;
  let serial = 0;
  let warned = false;
  const log = { saves: 0, failed: 0 };

  function quietly(what, error) {
    log.failed++;
    if (warned) return;
    warned = true;
    console.warn(`Wobblix: ${what}: ${error && error.message ? error.message : error}`);
  }

  // --- Storage ---------------------------------------------------------------------

  let opening = null;
  function database() {
    if (!opening) {
      opening = new Promise((resolve, reject) => {
        if (typeof indexedDB !== 'object' || !indexedDB) {
          reject(new Error('this browser keeps no databases'));
          return;
        }
        const request = indexedDB.open(kDatabase, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(kStore, { keyPath: 'id' });
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
        request.onblocked = () => reject(new Error('the database is held by another tab'));
      });
    }
    return opening;
  }

  function done(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async function all() {
    const db = await database();
    return done(db.transaction(kStore).objectStore(kStore).getAll());
  }

  // The newest `kept` runs stay, and every run that holds a new best.
  async function prune() {
    const kept = _wobblixReplaysKept();
    const runs = (await all()).sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
    const db = await database();
    const store = db.transaction(kStore, 'readwrite').objectStore(kStore);
    for (const old of runs.slice(0, Math.max(0, runs.length - kept)))
      if (old.best === kNoBest) store.delete(old.id);
  }

  // One save at a time per run; a save asked for meanwhile follows it with
  // the text as it is then.
  function save(which) {
    if (which.saving) {
      which.again = true;
      return which.saving;
    }
    which.saving = (async () => {
      do {
        which.again = false;
        const record = { id: which.id, startedAt: which.startedAt, best: which.best, text: which.text };
        try {
          const db = await database();
          const transaction = db.transaction(kStore, 'readwrite');
          transaction.objectStore(kStore).put(record);
          await new Promise((resolve, reject) => {
            transaction.oncomplete = resolve;
            transaction.onerror = transaction.onabort = () => reject(transaction.error);
          });
          log.saves++;
          which.saved = true;
          if (!which.pruned) {
            which.pruned = true;
            await prune();
          }
        } catch (error) {
          which.saved = false;
          quietly('the replay was not saved', error);
        }
      } while (which.again);
      which.saving = null;
    })();
    return which.saving;
  }

  // --- The run -----------------------------------------------------------------------

  function text(pointer, size) {
    return new TextDecoder().decode(HEAPU8.subarray(pointer, pointer + size));
  }

  function localTime(date) {
    const two = (n) => String(n).padStart(2, '0');
    const offset = -date.getTimezoneOffset();
    const sign = offset < 0 ? '-' : '+';
    return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}T${two(date.getHours())}:` +
      `${two(date.getMinutes())}:${two(date.getSeconds())}${sign}${two(Math.floor(Math.abs(offset) / 60))}${two(Math.abs(offset) % 60)}`;
  }

  // Called by main.cpp as a run starts; the id sorts by start time.
  function startedAt(pointer, capacity) {
    const now = new Date();
    const stamp = localTime(now);
    run = { id: `${now.toISOString()}-${String(++serial).padStart(4, '0')}`, startedAt: stamp, best: kNoBest, text: '' };
    hideOffer();
    const bytes = new TextEncoder().encode(stamp).subarray(0, capacity);
    HEAPU8.set(bytes, pointer);
    return bytes.length;
  }

  function append(pointer, size) {
    if (!run) return 0;
    run.text += text(pointer, size);
    save(run);
    return 1;
  }

  function overwrite(at, pointer, size) {
    if (!run || at + size > run.text.length) return 0;
    // Only the best-score field is ever written over.
    run.best = text(pointer, size);
    run.text = run.text.slice(0, at) + run.best + run.text.slice(at + size);
    return 1;
  }

  // --- The offer ---------------------------------------------------------------------

  // A board serves the game at /play/ and says what it is at /api/info; no
  // other page asks, so a page served anywhere else makes no request.
  let boardAnswer = null;
  function board() {
    if (!boardAnswer) {
      boardAnswer = !location.pathname.startsWith('/play/') || location.protocol === 'file:'
        ? Promise.resolve(false)
        : fetch('/api/info', { headers: { accept: 'application/json' }, credentials: 'same-origin' })
          .then((response) => (response.ok ? response.json() : null))
          .then((info) => !!info && info.board === 'wobblix-board', () => false);
    }
    return boardAnswer;
  }

  let offered = null;
  let downloadUrl = '';

  function hideOffer() {
    offer.classList.add('hidden');
    offered = null;
  }

  function offerShown() {
    return !offer.classList.contains('hidden');
  }

  function rememberedName() {
    try {
      return localStorage.getItem(kNameKey) || '';
    } catch (e) {
      return '';
    }
  }

  // A new best score entered the table: the game that scored it can be
  // posted (once a game over has recorded it, which is now) or kept.
  function newBest(pointer) {
    offerFor(UTF8ToString(pointer));
  }

  async function offerFor(score) {
    if (!run) return;
    offered = run;
    offerTitle.textContent = `New best score: ${score}`;
    result.textContent = '';
    const onBoard = await board();
    if (offered !== run) return;
    postButton.classList.toggle('hidden', !onBoard);
    postButton.disabled = false;
    postForm.classList.toggle('hidden', !onBoard || rememberedName() !== '');
    postName.value = rememberedName();
    download.classList.toggle('hidden', onBoard);
    if (!onBoard) {
      if (downloadUrl) URL.revokeObjectURL(downloadUrl);
      downloadUrl = URL.createObjectURL(new Blob([run.text], { type: 'text/plain' }));
      download.href = downloadUrl;
      download.download = fileName(run);
    }
    offer.classList.remove('hidden');
  }

  function ordinal(n) {
    const tens = n % 100;
    return `${n}${tens >= 11 && tens <= 13 ? 'th' : ['th', 'st', 'nd', 'rd'][n % 10] || 'th'}`;
  }

  function validName(name) {
    const points = Array.from(name);
    return points.length >= 1 && points.length <= 24 && name.trim() === name;
  }

  // Nothing leaves the page but by this click.
  async function post() {
    if (!offered) return;
    let name = rememberedName();
    if (!name || !postForm.classList.contains('hidden')) {
      name = postName.value.trim();
      if (!validName(name)) {
        postForm.classList.remove('hidden');
        result.textContent = 'Give a name of 1 to 24 characters first.';
        postName.focus();
        return;
      }
    }
    postButton.disabled = true;
    result.textContent = 'Posting\u2026';
    let answer;
    let status = 0;
    try {
      const response = await fetch(`/api/runs?name=${encodeURIComponent(name)}`, {
        method: 'POST',
        headers: { 'content-type': 'text/plain; charset=utf-8', accept: 'application/json' },
        credentials: 'same-origin',
        body: offered.text,
      });
      status = response.status;
      answer = await response.json().catch(() => ({}));
    } catch (e) {
      result.textContent = 'The board could not be reached; try again later.';
      postButton.disabled = false;
      return;
    }
    if (status !== 200 && status !== 201) {
      result.textContent = `The board refused the game: ${answer.error || `status ${status}`}`;
      postButton.disabled = false;
      if (status === 400) postForm.classList.remove('hidden');
      return;
    }
    try {
      localStorage.setItem(kNameKey, name);
    } catch (e) {
      // Asked again next time.
    }
    postForm.classList.add('hidden');
    postButton.classList.add('hidden');
    showPosted(answer);
  }

  function showPosted(answer) {
    result.textContent = '';
    const games = Array.isArray(answer.games) ? answer.games : [];
    const best = games.reduce((a, b) => (!a || b.score > a.score ? b : a), null);
    const sentence = best
      ? `Posted: game ${best.type}, ${best.well} well, ${String(best.score).padStart(5, '0')} \u2014 ${ordinal(best.rank)} of ${best.of}. `
      : 'Posted. ';
    result.append(sentence);
    const link = document.createElement('a');
    link.href = `/runs/${encodeURIComponent(answer.id)}`;
    link.textContent = 'Watch it on the board';
    result.append(link);
    link.focus();
  }

  // --- The list of runs kept ---------------------------------------------------------

  let listUrls = [];
  function fileName(record) {
    return `wobblix-${record.startedAt.slice(0, 19).replace(/:/g, '-')}.wob`;
  }

  async function showList() {
    for (const url of listUrls) URL.revokeObjectURL(url);
    listUrls = [];
    let records = [];
    try {
      records = (await all()).sort((a, b) => (a.id < b.id ? 1 : a.id > b.id ? -1 : 0));
    } catch (error) {
      quietly('the replays could not be read', error);
    }
    list.textContent = '';
    for (const record of records) {
      const row = list.insertRow();
      row.insertCell().textContent = record.startedAt.slice(0, 19).replace('T', ' ');
      row.insertCell().textContent = record.best === kNoBest ? '' : record.best;
      const actions = row.insertCell();
      const watching = document.createElement('button');
      watching.type = 'button';
      watching.textContent = 'Watch';
      watching.setAttribute('aria-label', `Watch the run of ${row.cells[0].textContent}`);
      watching.addEventListener('click', () => {
        dialog.close();
        Module.watch.fromText(record.text, fileName(record));
      });
      const keep = document.createElement('a');
      keep.href = URL.createObjectURL(new Blob([record.text], { type: 'text/plain' }));
      listUrls.push(keep.href);
      keep.download = fileName(record);
      keep.textContent = 'Download';
      keep.setAttribute('aria-label', `Download the run of ${row.cells[0].textContent}`);
      actions.append(watching, ' ', keep);
    }
    document.getElementById('replays-none').classList.toggle('hidden', records.length > 0);
    document.getElementById('replays-table').classList.toggle('hidden', records.length === 0);
    if (!dialog.open) dialog.showModal();
  }

  // The game waits while the list is open.
  document.getElementById('replays-open').addEventListener('click', () => {
    Module.page.hold(true);
    showList();
  });
  dialog.addEventListener('close', () => Module.page.hold(false));

  postButton.addEventListener('click', post);
  postForm.addEventListener('submit', (event) => {
    event.preventDefault();
    post();
  });
  closeButton.addEventListener('click', () => {
    hideOffer();
    document.activeElement && document.activeElement.blur();
  });
  offer.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      hideOffer();
      document.activeElement && document.activeElement.blur();
    }
  });

  return {
    startedAt,
    append,
    overwrite,
    // The run is over: its last lines are saved like the others.
    ended() {
      if (!run) return;
      const last = { id: run.id, startedAt: run.startedAt, best: run.best, text: run.text };
      try {
        localStorage.setItem(kLastKey, JSON.stringify(last));
      } catch (e) {
        // The database write below is then the only one.
      }
      const ending = run;
      save(ending).then(() => {
        try {
          if (ending.saved && localStorage.getItem(kLastKey) === JSON.stringify(last)) localStorage.removeItem(kLastKey);
        } catch (e) {
          // Saved again at the next visit: the same record, written twice.
        }
      });
    },
    // At start-up: the end of a run the page left before its save was done.
    recoverLast() {
      let last = null;
      try {
        last = JSON.parse(localStorage.getItem(kLastKey) || 'null');
      } catch (e) {
        last = null;
      }
      if (!last || typeof last.id !== 'string' || typeof last.text !== 'string') return;
      save(last).then(() => {
        try {
          if (last.saved) localStorage.removeItem(kLastKey);
        } catch (e) {
          // Tried again next time.
        }
      });
    },
    newBest,
    offerFor,
    offerShown,
    listShown: () => dialog.open,
    current: () => (run ? run.text : ''),
    stored: () => all(),
    log,
  };
})();
