// The sound: the module's own WAVE files, decoded once; one voice, as on the
// handheld. Browsers let a page make sound only after a key or a tap, so the
// output opens on the first one; a browser without any sound output plays
// silent.
//
// Built into wobblix.js before glue.js, which holds it and hands it the calls.

Module.sound = (() => {
  'use strict';

  const testing = new URLSearchParams(location.search).has('test');
  const shows = () => Module.page.shows();

  return {
    buffers: [],
    output: null,
    gain: null,
    level: 1,
    voice: null,
    failed: false,
    // What was asked to play, for ?test.
    played: [],
    decode() {
      if (typeof OfflineAudioContext !== 'function') return;
      let decoder;
      try {
        decoder = new OfflineAudioContext(1, 1, 44100);
      } catch (e) {
        return;
      }
      for (let i = 0; i < _wobblixSoundCount(); ++i) {
        const start = _wobblixSoundBytes(i);
        const bytes = HEAPU8.slice(start, start + _wobblixSoundSize(i));
        decoder.decodeAudioData(bytes.buffer).then((buffer) => { this.buffers[i] = buffer; }, () => {});
      }
    },
    unlock() {
      if (this.output || typeof AudioContext !== 'function') {
        this.resumeIfUnlocked();
        return;
      }
      // Some keys (Esc, the modifiers) do not count as the player's consent.
      if (navigator.userActivation && !navigator.userActivation.isActive) return;
      try {
        this.output = new AudioContext();
        this.gain = this.output.createGain();
        this.gain.gain.value = this.level;
        this.gain.connect(this.output.destination);
      } catch (e) {
        this.output = null;
        this.failed = true;
      }
    },
    // No sound can play: the browser has no Web Audio, or no output opened.
    silent() {
      return typeof AudioContext !== 'function' || this.failed;
    },
    resumeIfUnlocked() {
      if (this.output && this.output.state === 'suspended' && (shows() === 'playing' || shows() === 'watching')) this.output.resume().catch(() => {});
    },
    suspend() {
      if (this.output && this.output.state === 'running') this.output.suspend().catch(() => {});
    },
    play(index, dropIfBusy) {
      if (testing) this.played.push([index, !!dropIfBusy]);
      if (!this.output || !this.buffers[index]) return;
      if (this.voice && dropIfBusy) return;
      if (this.voice) {
        this.voice.onended = null;
        this.voice.stop();
      }
      const voice = this.output.createBufferSource();
      voice.buffer = this.buffers[index];
      voice.connect(this.gain);
      voice.onended = () => { if (this.voice === voice) this.voice = null; };
      this.voice = voice;
      voice.start();
    },
    setLevel(gain) {
      this.level = gain;
      if (this.gain) this.gain.gain.value = gain;
    },
  };
})();
