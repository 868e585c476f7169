// The player's hands on the game: the keys, the pointer, the touch buttons
// and the window's messages, handed to main.cpp, whose answer says whether
// the browser's own action is left alone and whether a new run begins.
//
// Built into wobblix.js after glue.js; glue.js starts it once the module runs.

Module.input = (() => {
  'use strict';

  const kButtonsKey = 'wobblix/touch-buttons';
  const kKeysKey = 'wobblix/keys';
  const Answer = { leftToBrowser: 0, taken: 1, takenNewRun: 2 };
  const Msg = { size: 0x0005, setFocus: 0x0007, killFocus: 0x0008, pointerMove: 0x0200, stylusUp: 0x0202, wheel: 0x020a };

  const testing = new URLSearchParams(location.search).has('test');

  const body = document.body;
  const picture = document.getElementById('picture');
  const veil = document.getElementById('veil');
  const toggle = document.getElementById('toggle');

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
    if (Module.replays.listShown()) return;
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
    if (event.target.closest('#buttons, #host-buttons, #toggle, #offer, #replays-open, #replays')) return;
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

  // The buttons show by themselves where the pointer is a finger; the toggle
  // shows or hides them anywhere, and the page remembers the choice.
  function setupButtons() {
    let stored = null;
    try {
      stored = localStorage.getItem(kButtonsKey);
    } catch (e) {
      stored = null;
    }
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
      try {
        localStorage.setItem(kButtonsKey, on ? 'shown' : 'hidden');
      } catch (e) {
        // The choice lasts for this visit only.
      }
    });
    holdButton(document.getElementById('left'));
    holdButton(document.getElementById('right'));
    // (No destructuring in a for-of here: the build's minifier drops it.)
    ['pause', 'mute'].forEach((id, which) => {
      document.getElementById(id).addEventListener('click', () => {
        if (shows() === 'loading' || shows() === 'broken') return;
        sound.unlock();
        _wobblixHostButton(which);
      });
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
  }

  // The player's own keys, kept in this browser as the text of a [keys]
  // section with KeyboardEvent.code names ("left = KeyJ, ArrowLeft").
  function ownKeys() {
    let text = null;
    try {
      text = localStorage.getItem(kKeysKey);
    } catch (e) {
      text = null;
    }
    setKeys(text || '');
  }

  function setKeys(text) {
    const bytes = new TextEncoder().encode(text);
    const pointer = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, pointer);
    const complaints = _wobblixSetKeys(pointer, bytes.length);
    _free(pointer);
    return complaints;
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
    // Once the module runs, as the page begins.
    start() {
      usages = keyUsages();
      ownKeys();
      setupButtons();
      listen();
    },
  };
})();
