// The player's hands on the game: the keys, the pointer, the touch buttons
// and the window's messages, handed to main.cpp, whose answer says whether
// the browser's own action is left alone and whether a new run begins.
//
// Built into wobblix.js after glue.js; glue.js starts it once the module runs.

Module.input = (() => {
  'use strict';

  const kButtonsKey = 'wobblix/touch-buttons';
  const kKeysKey = 'wobblix/keys';
  const kMarksKey = 'wobblix/marks';
  const Answer = { leftToBrowser: 0, taken: 1, takenNewRun: 2 };
  const Msg = { size: 0x0005, setFocus: 0x0007, killFocus: 0x0008, pointerMove: 0x0200, stylusUp: 0x0202, wheel: 0x020a };

  const testing = new URLSearchParams(location.search).has('test');

  const body = document.body;
  const picture = document.getElementById('picture');
  const veil = document.getElementById('veil');
  const toggle = document.getElementById('toggle');
  const keysDialog = document.getElementById('keys');
  const marks = document.getElementById('marks');

  const shows = () => Module.page.shows();
  const sound = Module.sound;
  let usages = null;

  function answered(answer, event) {
    if (answer !== Answer.leftToBrowser && event) event.preventDefault();
    if (answer === Answer.takenNewRun) Module.page.newRun();
  }

  function typedBy(event) {
    // The numpad's keys are known by their place, whatever they type.
    if (event.location === 3) return 0;
    const chars = Array.from(event.key);
    return chars.length === 1 ? chars[0].codePointAt(0) : 0;
  }

  function onKey(event, down) {
    if (shows() === 'loading' || shows() === 'broken') return;
    if (down) sound.unlock();
    if (Module.replays.listShown() || keysDialog.open) return;
    if (Module.watch.active()) {
      Module.watch.key(event);
      return;
    }
    // Typing a name is not playing, and Enter or Space on a focused control
    // works the control.
    if (event.target.closest && event.target.closest('#offer')) return;
    if ((event.key === 'Enter' || event.key === ' ') && event.target.closest && event.target.closest('button, a, input')) return;
    const mods = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0);
    const usage = usages.get(event.code) || 0;
    answered(_wobblixKey(down ? 1 : 0, event.repeat ? 1 : 0, typedBy(event), usage, mods), event);
  }

  function onPointerDown(event) {
    if (shows() === 'loading' || shows() === 'broken') return;
    if (Module.watch.active()) {
      // A click is the player's consent to sound, as a key is.
      sound.unlock();
      return;
    }
    if (event.target.closest('#buttons, #corner, #corner-right, #offer, #replays, #keys')) return;
    sound.unlock();
    const onPicture = event.target === picture || event.target.closest('#veil') !== null;
    answered(_wobblixPointer(event.button, onPicture ? 1 : 0, performance.now()), event);
  }

  function message(code) {
    if (!testing && (shows() === 'playing')) _wobblixMessage(code);
  }

  function holdButton(button) {
    const code = Number(button.dataset.code);
    const pointers = new Set();
    let startedARun = false;
    const release = (event) => {
      if (!pointers.delete(event.pointerId) || pointers.size > 0) return;
      button.classList.remove('held');
      // The touch that started a run was the page's, its release too.
      if (!startedARun && shows() !== 'loading') answered(_wobblixButton(0, code), null);
      startedARun = false;
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (shows() === 'loading' || shows() === 'broken') return;
      sound.unlock();
      button.setPointerCapture(event.pointerId);
      pointers.add(event.pointerId);
      if (pointers.size > 1) return;
      button.classList.add('held');
      const answer = _wobblixButton(1, code);
      startedARun = answer === Answer.takenNewRun;
      answered(answer, null);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('lostpointercapture', release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    // Enter or Space on the focused button: a press and a release.
    button.addEventListener('click', (event) => {
      if (event.detail !== 0 || shows() === 'loading' || shows() === 'broken') return;
      if (_wobblixButton(1, code) === Answer.takenNewRun) answered(Answer.takenNewRun, null);
      else answered(_wobblixButton(0, code), null);
    });
  }

  // A choice kept in this browser; null where none is kept, or where the
  // browser keeps nothing.
  function remembered(key) {
    try {
      return localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }

  // Keeps a choice (null forgets it); false where the browser keeps nothing,
  // and the choice lasts for this visit only.
  function remember(key, value) {
    try {
      if (value === null) localStorage.removeItem(key);
      else localStorage.setItem(key, value);
      return true;
    } catch (e) {
      return false;
    }
  }

  // The buttons show by themselves where the pointer is a finger; the toggle
  // shows or hides them anywhere, and the page remembers the choice.
  function setupButtons() {
    const stored = remembered(kButtonsKey);
    // Where the pointer is a finger, a touch on a game asks for a second
    // one before it ends the game.
    const fingers = matchMedia('(pointer: coarse)');
    _wobblixSetTouch(fingers.matches ? 1 : 0);
    fingers.addEventListener('change', () => _wobblixSetTouch(fingers.matches ? 1 : 0));
    const shown = stored === null ? fingers.matches : stored === 'shown';
    const apply = (on) => {
      body.classList.toggle('touch', on);
      toggle.setAttribute('aria-pressed', on ? 'true' : 'false');
      toggle.title = on ? 'Hide the touch buttons' : 'Show the touch buttons';
      Module.page.layout();
    };
    apply(shown);
    toggle.addEventListener('click', () => {
      const on = !body.classList.contains('touch');
      apply(on);
      remember(kButtonsKey, on ? 'shown' : 'hidden');
    });
    holdButton(document.getElementById('left'));
    holdButton(document.getElementById('right'));
    // No destructuring in for-of in these files: the build's minifier drops it.
    ['pause', 'mute'].forEach((id, which) => {
      document.getElementById(id).addEventListener('click', () => {
        if (shows() === 'loading' || shows() === 'broken') return;
        sound.unlock();
        _wobblixHostButton(which);
      });
    });
  }

  // The colour-blind marks: off until the player turns them on, and then
  // remembered. They change the picture only, so a run plays the same.
  function setupMarks() {
    const stored = remembered(kMarksKey);
    const apply = (on) => {
      _wobblixSetMarks(on ? 1 : 0);
      marks.setAttribute('aria-pressed', on ? 'true' : 'false');
    };
    apply(stored === 'on');
    marks.addEventListener('click', () => {
      const on = marks.getAttribute('aria-pressed') !== 'true';
      apply(on);
      remember(kMarksKey, on ? 'on' : 'off');
    });
  }

  function listen() {
    addEventListener('keydown', (event) => onKey(event, true));
    addEventListener('keyup', (event) => onKey(event, false));
    addEventListener('pointerdown', onPointerDown);
    addEventListener('pointermove', () => message(Msg.pointerMove));
    addEventListener('pointerup', (event) => { if (event.button === 0) message(Msg.stylusUp); });
    addEventListener('wheel', () => message(Msg.wheel), { passive: true });
    addEventListener('focus', () => message(Msg.setFocus));
    addEventListener('blur', () => message(Msg.killFocus));
    addEventListener('resize', () => { Module.page.layout(); message(Msg.size); });
    picture.addEventListener('contextmenu', (event) => event.preventDefault());
    veil.addEventListener('contextmenu', (event) => event.preventDefault());
    // A corner button clicked or touched keeps no focus, so the next Space
    // plays rather than pressing it again; from the keyboard it keeps it.
    addEventListener('click', (event) => {
      const button = event.detail > 0 && event.target.closest && event.target.closest('#corner button, #corner-right button');
      if (button) button.blur();
    }, true);
  }

  // The player's own keys, kept in this browser as the text of a [keys]
  // section with KeyboardEvent.code names ("left = KeyJ, ArrowLeft").
  function storedKeys() {
    return remembered(kKeysKey) || '';
  }

  // Answers the module's complaints about the text; none: it is in use.
  let complaints = null;
  function setKeys(text) {
    const bytes = new TextEncoder().encode(text);
    const pointer = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, pointer);
    complaints = [];
    _wobblixSetKeys(pointer, bytes.length);
    _free(pointer);
    const said = complaints;
    complaints = null;
    return said;
  }

  // --- The list of keys ----------------------------------------------------------

  // The actions a key can do on the page (full screen and screenshots are
  // the browser's own), by their KeyRole.
  const kRoles = [0, 1, 2, 3, 4, 5, 8];
  const kActionWords = ['Left', 'Right', 'Pause and play on', 'Sound off and on', 'Quieter', 'Louder', '', '', 'Quit while paused'];
  const keysList = document.getElementById('keys-list');
  const keysSaid = document.getElementById('keys-said');
  let choosing = -1;

  function showKeys() {
    keysList.textContent = '';
    for (const role of kRoles) {
      const row = keysList.insertRow();
      row.insertCell().textContent = kActionWords[role];
      row.insertCell().textContent = choosing === role ? 'Press a key\u2026' : UTF8ToString(_wobblixKeyLabel(role)) || 'none';
      const change = document.createElement('button');
      change.type = 'button';
      change.textContent = 'Change';
      change.setAttribute('aria-label', `Change the key for ${kActionWords[role].toLowerCase()}`);
      change.setAttribute('aria-pressed', choosing === role ? 'true' : 'false');
      change.addEventListener('click', () => {
        choosing = choosing === role ? -1 : role;
        keysSaid.textContent = choosing < 0 ? '' : `Press the key for ${kActionWords[role].toLowerCase()}, or Esc to keep it.`;
        showKeys();
        keysList.rows[kRoles.indexOf(role)].querySelector('button').focus();
      });
      row.insertCell().append(change);
    }
  }

  // The line for one action takes the place of the one before, if any.
  function withKey(text, role, code) {
    const name = UTF8ToString(_wobblixKeyRoleName(role));
    const lines = text.split('\n').filter((line) => line.trim() !== '' && line.split('=')[0].trim() !== name);
    return [...lines, `${name} = ${code}`].join('\n') + '\n';
  }

  function keep(text) {
    if (!remember(kKeysKey, text || null)) {
      keysSaid.textContent = 'The browser does not keep them: they last for this visit only.';
    }
  }

  function chooseKey(event) {
    if (choosing < 0 || event.key === 'Tab') return;
    event.preventDefault();
    event.stopPropagation();
    const role = choosing;
    choosing = -1;
    if (event.key === 'Escape') {
      keysSaid.textContent = '';
    } else {
      const before = storedKeys();
      const text = withKey(before, role, event.code);
      const said = setKeys(text);
      if (said.length) {
        setKeys(before);
        keysSaid.textContent = `Not changed: ${said[0].what}`;
      } else {
        keep(text);
        keysSaid.textContent = `${kActionWords[role]}: ${UTF8ToString(_wobblixKeyLabel(role))}`;
      }
    }
    showKeys();
  }

  function setupKeys() {
    const said = setKeys(storedKeys());
    said.forEach((c) => console.warn(`Wobblix: the keys kept in this browser, line ${c.line}: ${c.what}`));
    document.getElementById('keys-open').addEventListener('click', () => {
      Module.page.hold(true);
      choosing = -1;
      keysSaid.textContent = '';
      showKeys();
      keysDialog.showModal();
    });
    keysDialog.addEventListener('keydown', chooseKey, true);
    keysDialog.addEventListener('close', () => Module.page.hold(false));
    document.getElementById('keys-usual').addEventListener('click', () => {
      keep('');
      setKeys('');
      choosing = -1;
      keysSaid.textContent = 'The usual keys again.';
      showKeys();
    });
  }

  function keyUsages() {
    const map = new Map();
    for (let i = 0; i < _wobblixKeyPlaceCount(); ++i) {
      const code = _wobblixKeyPlaceCode(i);
      if (code) map.set(UTF8ToString(code), _wobblixKeyPlaceUsage(i));
    }
    return map;
  }

  return {
    // For each bad line of the keys being set.
    complaint(line, what) { complaints.push({ line, what }); },
    // Once the module runs, as the page begins.
    start() {
      usages = keyUsages();
      setupKeys();
      setupButtons();
      setupMarks();
      listen();
    },
  };
})();
