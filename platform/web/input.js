// The player's hands on the game: the keys, the pointer, the touch buttons
// and the window's messages, handed to main.cpp, whose answer says whether
// the browser's own action is left alone and whether a new run begins.
//
// Built into wobblix.js after glue.js; glue.js starts it once the module runs.

Module.input = (() => {
  'use strict';

  const kButtonsKey = 'wobblix/touch-buttons';
  const kMarksKey = 'wobblix/marks';
  const Answer = { leftToBrowser: 0, taken: 1, takenNewRun: 2 };
  const Msg = { size: 0x0005, setFocus: 0x0007, killFocus: 0x0008, pointerMove: 0x0200, stylusUp: 0x0202, wheel: 0x020a };

  const testing = new URLSearchParams(location.search).has('test');

  const body = document.body;
  const picture = document.getElementById('picture');
  const veil = document.getElementById('veil');
  const toggle = document.getElementById('toggle');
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
    if (Module.replays.listShown()) return;
    if (Module.watch.active()) {
      Module.watch.key(event);
      return;
    }
    // Typing a name, or finding the way to the offer, is not playing.
    if (Module.replays.offerShown()) {
      if (event.target.closest && event.target.closest('#offer')) return;
      if (event.key === 'Tab') return;
    }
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
    if (event.target.closest('#buttons, #toggle, #marks, #offer, #replays-open, #replays')) return;
    sound.unlock();
    const onPicture = event.target === picture || event.target.closest('#veil') !== null;
    answered(_wobblixPointer(event.button, onPicture ? 1 : 0), event);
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
    const coarse = matchMedia('(pointer: coarse)').matches;
    const shown = stored === null ? coarse : stored === 'shown';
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
      toggle.blur();
    });
    holdButton(document.getElementById('left'));
    holdButton(document.getElementById('right'));
  }

  // The colour-blind marks: off until the player turns them on, and then
  // remembered. They change the picture only, so a run plays the same.
  function setupMarks() {
    let stored = null;
    try {
      stored = localStorage.getItem(kMarksKey);
    } catch (e) {
      stored = null;
    }
    const apply = (on) => {
      _wobblixSetMarks(on ? 1 : 0);
      marks.setAttribute('aria-pressed', on ? 'true' : 'false');
    };
    apply(stored === 'on');
    marks.addEventListener('click', () => {
      const on = marks.getAttribute('aria-pressed') !== 'true';
      apply(on);
      try {
        localStorage.setItem(kMarksKey, on ? 'on' : 'off');
      } catch (e) {
        // The choice lasts for this visit only.
      }
      // A key now goes to the game, not to the button.
      marks.blur();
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
      setupButtons();
      setupMarks();
      listen();
    },
  };
})();
