// Writes the packaged notification sounds (assets/sounds/notification) and ringtones (assets/sounds/ringtones)
// as small mono 16-bit WAV files synthesised from tones with envelopes. The output depends only on this file, so
// running it again gives the same bytes. Run: node scripts/make-sounds.mjs [output folder]
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const RATE = 12000;
const PEAK = 0.7; // of full scale: room for the player's own volume

/** Equal-tempered pitch of a note name such as "A4" or "C#5". */
function pitch(name) {
  const match = /^([A-G])(#?)(\d)$/.exec(name);
  if (!match) throw new Error(`not a note: ${name}`);
  const steps = { C: -9, D: -7, E: -5, F: -4, G: -2, A: 0, B: 2 }[match[1]];
  const semitones = steps + (match[2] ? 1 : 0) + (Number(match[3]) - 4) * 12;
  return 440 * 2 ** (semitones / 12);
}

/** Each wave as its partials: [frequency ratio, gain]. */
const WAVES = {
  sine: [[1, 1]],
  // A few odd harmonics: brighter than a sine, softer than a square.
  reed: [
    [1, 1],
    [3, 1 / 3],
    [5, 1 / 5],
  ],
  // Inharmonic partials of a struck bar.
  bell: [
    [1, 1],
    [2.76, 0.5],
    [5.4, 0.25],
  ],
};

/** The wave at `phase` (in cycles of the fundamental), leaving out partials the sample rate cannot carry. */
function sample(partials, frequency, phase) {
  let value = 0;
  for (const [ratio, gain] of partials) {
    if (frequency * ratio < RATE * 0.45) value += gain * Math.sin(2 * Math.PI * ratio * phase);
  }
  return value;
}

/**
 * A note: `at` and `length` in seconds, `decay` the time the sound takes to fall to a third (the envelope's
 * shape), `attack` the rise time.
 */
const note = (name, at, length, options = {}) => ({
  frequency: pitch(name),
  at,
  length,
  wave: options.wave ?? 'sine',
  gain: options.gain ?? 1,
  attack: options.attack ?? 0.004,
  decay: options.decay ?? length / 2,
  glide: options.glide ?? 1,
});

/** Notes repeated `times` times, `every` seconds apart. */
function repeat(times, every, notes) {
  return Array.from({ length: times }, (_, index) =>
    notes.map((one) => ({ ...one, at: one.at + index * every })),
  ).flat();
}

function render({ length, notes }) {
  const samples = new Float64Array(Math.round(length * RATE));
  for (const one of notes) {
    const start = Math.round(one.at * RATE);
    const count = Math.min(Math.round(one.length * RATE), samples.length - start);
    const release = Math.min(0.01 * RATE, count);
    let phase = 0;
    for (let i = 0; i < count; i++) {
      const t = i / RATE;
      // A glide bends the pitch from its start to `glide` times it over the note.
      const frequency = one.frequency * (1 + (one.glide - 1) * (i / count));
      phase += frequency / RATE;
      const rise = Math.min(1, t / one.attack);
      const fall = Math.exp(-t / one.decay);
      const end = Math.min(1, (count - i) / release);
      samples[start + i] +=
        one.gain * rise * fall * end * sample(WAVES[one.wave], frequency, phase);
    }
  }
  const loudest = samples.reduce((max, value) => Math.max(max, Math.abs(value)), 0) || 1;
  const pcm = Buffer.alloc(samples.length * 2);
  samples.forEach((value, index) => {
    pcm.writeInt16LE(Math.round((value / loudest) * PEAK * 32767), index * 2);
  });
  return pcm;
}

function wav(pcm) {
  const header = Buffer.alloc(44);
  header.write('RIFF', 0, 'ascii');
  header.writeUInt32LE(36 + pcm.length, 4);
  header.write('WAVEfmt ', 8, 'ascii');
  header.writeUInt32LE(16, 16); // size of the format chunk
  header.writeUInt16LE(1, 20); // PCM
  header.writeUInt16LE(1, 22); // mono
  header.writeUInt32LE(RATE, 24);
  header.writeUInt32LE(RATE * 2, 28); // bytes per second
  header.writeUInt16LE(2, 32); // bytes per frame
  header.writeUInt16LE(16, 34); // bits per sample
  header.write('data', 36, 'ascii');
  header.writeUInt32LE(pcm.length, 40);
  return Buffer.concat([header, pcm]);
}

/** Short sounds for messages and reminders, each its own shape so they tell apart. */
const NOTIFICATION = {
  'Message 1': { length: 0.42, notes: [note('E5', 0, 0.16), note('A5', 0.14, 0.28)] },
  'Message Alert': {
    length: 0.62,
    notes: [
      note('A5', 0, 0.12, { wave: 'reed', gain: 0.6 }),
      note('A5', 0.18, 0.12, { wave: 'reed', gain: 0.6 }),
      note('E6', 0.36, 0.26, { wave: 'reed', gain: 0.6 }),
    ],
  },
  'Message Click': {
    length: 0.09,
    notes: [note('C7', 0, 0.05, { decay: 0.01 }), note('G6', 0.03, 0.06, { decay: 0.012 })],
  },
  'Message Notification': {
    length: 0.7,
    notes: [
      note('G5', 0, 0.5, { wave: 'bell', decay: 0.18 }),
      note('D6', 0.16, 0.54, { wave: 'bell', decay: 0.2 }),
    ],
  },
  'Message Notify': { length: 0.36, notes: [note('C6', 0, 0.36, { glide: 1.5, decay: 0.12 })] },
  'Message Outgoing': {
    length: 0.5,
    notes: [note('C5', 0, 0.14), note('E5', 0.1, 0.14), note('G5', 0.2, 0.3, { decay: 0.12 })],
  },
  'Message Received': {
    length: 0.5,
    notes: [note('G5', 0, 0.14), note('E5', 0.1, 0.14), note('C5', 0.2, 0.3, { decay: 0.12 })],
  },
  'Message Tick': { length: 0.06, notes: [note('A6', 0, 0.06, { wave: 'bell', decay: 0.012 })] },
  'Text Message 01': {
    length: 0.6,
    notes: repeat(2, 0.22, [
      note('B5', 0, 0.08, { wave: 'reed', gain: 0.5 }),
      note('B5', 0.1, 0.08, { wave: 'reed', gain: 0.5 }),
    ]),
  },
  'message 6': {
    length: 0.8,
    notes: [
      note('D5', 0, 0.8, { wave: 'bell', decay: 0.25 }),
      note('F#5', 0, 0.8, { wave: 'bell', decay: 0.25, gain: 0.7 }),
      note('A5', 0, 0.8, { wave: 'bell', decay: 0.25, gain: 0.5 }),
    ],
  },
  'message bip': {
    length: 0.16,
    notes: [note('A5', 0, 0.16, { wave: 'reed', decay: 1, gain: 0.5 })],
  },
};

/** Ringtones loop: each holds one ring and the pause before the next. */
const RINGTONES = {
  'Bugle Call': {
    length: 1.6,
    notes: [
      note('C5', 0, 0.18, { wave: 'reed', decay: 1 }),
      note('E5', 0.2, 0.18, { wave: 'reed', decay: 1 }),
      note('G5', 0.4, 0.18, { wave: 'reed', decay: 1 }),
      note('C6', 0.6, 0.5, { wave: 'reed', decay: 1 }),
    ],
  },
  'CellPhoneRingtone_BW.49708': {
    length: 1.5,
    notes: repeat(8, 0.1, [
      note('E6', 0, 0.05, { decay: 1 }),
      note('B5', 0.05, 0.05, { decay: 1 }),
    ]),
  },
  'Mobile Phone Ringtone 1': {
    length: 1.6,
    notes: [
      note('E5', 0, 0.2),
      note('G5', 0.22, 0.2),
      note('D6', 0.44, 0.2),
      note('C6', 0.66, 0.4),
    ],
  },
  'Mobile Phone Ringtone 2': {
    length: 1.4,
    notes: repeat(2, 0.45, [
      note('A5', 0, 0.15, { wave: 'bell' }),
      note('F5', 0.16, 0.2, { wave: 'bell' }),
    ]),
  },
  'Mobile Phone Ringtone': {
    length: 1.5,
    notes: repeat(3, 0.26, [note('G5', 0, 0.12, { wave: 'reed', gain: 0.6, decay: 1 })]),
  },
  'Ringtone Calling': {
    length: 1.6,
    notes: [note('F5', 0, 0.9, { decay: 1 }), note('A5', 0, 0.9, { decay: 1, gain: 0.8 })],
  },
  'Ringtone Retro Call': {
    length: 1.6,
    // The bell of an old telephone: two close tones beating, struck fast.
    notes: repeat(12, 0.05, [
      note('D6', 0, 0.05, { wave: 'bell', decay: 0.04 }),
      note('D#6', 0, 0.05, { wave: 'bell', decay: 0.04, gain: 0.8 }),
    ]),
  },
  Ringtone: {
    length: 1.5,
    notes: [
      note('C6', 0, 0.25, { wave: 'bell' }),
      note('G5', 0.28, 0.25, { wave: 'bell' }),
      note('C6', 0.56, 0.4, { wave: 'bell' }),
    ],
  },
  default: {
    length: 1.6,
    notes: repeat(2, 0.36, [
      note('E5', 0, 0.3, { wave: 'bell', decay: 0.15 }),
      note('B5', 0.04, 0.3, { wave: 'bell', decay: 0.15, gain: 0.7 }),
    ]),
  },
};

function writeSet(folder, sounds) {
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  for (const [name, sound] of Object.entries(sounds)) {
    writeFileSync(join(folder, `${name}.wav`), wav(render(sound)));
  }
}

const output =
  process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..', 'assets', 'sounds');
writeSet(join(output, 'notification'), NOTIFICATION);
writeSet(join(output, 'ringtones'), RINGTONES);
