import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  buildCatalog,
  DEFAULT_CALL_SOUND,
  DEFAULT_MEETING_SOUND,
  DEFAULT_MESSAGE_SOUND,
  NOTIFICATION_SOUNDS,
  pickDefault,
  playNotificationSound,
  previewSound,
  RINGTONES,
  slug,
  startRingtone,
  stopRingtone,
} from './sounds';

const ids = (list: { id: string; label: string }[]) => list.map((o) => `${o.id}=${o.label}`);

describe('the packaged catalogues', () => {
  it('number the sounds in pt-BR order with ids from the file names', () => {
    expect(ids(NOTIFICATION_SOUNDS)).toEqual([
      'none=Nenhum',
      'message-1=Som 1',
      'message-6=Som 2',
      'message-alert=Som 3',
      'message-bip=Som 4',
      'message-click=Som 5',
      'message-notification=Som 6',
      'message-notify=Som 7',
      'message-outgoing=Som 8',
      'message-received=Som 9',
      'message-tick=Som 10',
      'text-message-01=Som 11',
    ]);
    expect(ids(RINGTONES)).toEqual([
      'none=Nenhum',
      'bugle-call=Som 1',
      'cellphoneringtone-bw-49708=Som 2',
      'default=Som 3',
      'mobile-phone-ringtone=Som 4',
      'mobile-phone-ringtone-1=Som 5',
      'mobile-phone-ringtone-2=Som 6',
      'ringtone=Som 7',
      'ringtone-calling=Som 8',
      'ringtone-retro-call=Som 9',
    ]);
    expect([DEFAULT_MESSAGE_SOUND, DEFAULT_MEETING_SOUND, DEFAULT_CALL_SOUND]).toEqual([
      'message-notification',
      'message-outgoing',
      'default',
    ]);
  });

  it('are made by the generator in the repository, each file small', () => {
    const output = mkdtempSync(join(tmpdir(), 'korvel-sounds-'));
    try {
      const ui = resolve(import.meta.dirname, '..');
      execFileSync(process.execPath, [join(ui, 'scripts', 'make-sounds.mjs'), output]);
      for (const folder of ['notification', 'ringtones']) {
        const committed = join(ui, 'assets', 'sounds', folder);
        const made = readdirSync(join(output, folder)).sort();
        expect(readdirSync(committed).sort()).toEqual(made);
        for (const file of made) {
          expect(
            readFileSync(join(output, folder, file)).equals(readFileSync(join(committed, file))),
            file,
          ).toBe(true);
          expect(statSync(join(committed, file)).size, file).toBeLessThan(50 * 1024);
        }
      }
    } finally {
      rmSync(output, { recursive: true, force: true });
    }
  });
});

describe('buildCatalog', () => {
  it.each([
    ['a label keeps its inner dots', { 'x/Ring_BW.49708.mp3': 'u1' }, ['ring-bw-49708']],
    ['a name starting with its only dot is all label', { 'x/.chime': 'u1' }, ['chime']],
    ['a name without a dot is all label', { 'x/Beep': 'u1' }, ['beep']],
    ['slug trims and joins runs', { 'x/  Olá -- Mundo!.mp3': 'u1' }, ['ol-mundo']],
  ])('%s', (_case, files, expected) => {
    expect(buildCatalog(files).map((o) => o.id)).toEqual(['none', ...expected]);
  });

  it('keeps one file per label, an mp3 winning over another format', () => {
    const list = buildCatalog({
      'x/Tone.wav': 'first-wav',
      'x/Tone.ogg': 'second-ogg',
      'x/Bell.ogg': 'bell-ogg',
      'x/Bell.MP3': 'bell-mp3',
    });
    expect(list.map((o) => [o.id, o.url])).toEqual([
      ['none', undefined],
      ['bell', 'bell-mp3'],
      ['tone', 'first-wav'],
    ]);
  });

  it('renumbers labels when a file is added, ids staying with the file names', () => {
    const before = buildCatalog({ 'x/Beta.mp3': 'b', 'x/delta.mp3': 'd' });
    const after = buildCatalog({ 'x/Beta.mp3': 'b', 'x/delta.mp3': 'd', 'x/Charlie.mp3': 'c' });
    expect(ids(before)).toEqual(['none=Nenhum', 'beta=Som 1', 'delta=Som 2']);
    expect(ids(after)).toEqual(['none=Nenhum', 'beta=Som 1', 'charlie=Som 2', 'delta=Som 3']);
  });

  it('slugs like the ids of the settings files', () => {
    expect(slug('-Message Notification-')).toBe('message-notification');
  });
});

describe('pickDefault', () => {
  const list = buildCatalog({ 'x/b.mp3': 'b', 'x/a.mp3': 'a' });
  it.each([
    ['b', list, 'b'],
    ['gone', list, 'a'],
    ['gone', buildCatalog({}), 'none'],
  ])('wanting %s', (wanted, options, expected) => {
    expect(pickDefault(options, wanted)).toBe(expected);
  });
});

/** A stand-in for the page's audio player that records what each instance was told. */
class FakeAudio {
  static made: FakeAudio[] = [];
  static refuse = false;
  volume = 1;
  loop = false;
  currentTime = 0;
  playing = false;
  constructor(readonly src: string) {
    FakeAudio.made.push(this);
  }
  play() {
    if (FakeAudio.refuse) return Promise.reject(new Error('NotAllowedError'));
    this.playing = true;
    return Promise.resolve();
  }
  pause() {
    this.playing = false;
  }
}

const urlOf = (list: typeof NOTIFICATION_SOUNDS, id: string) =>
  list.find((option) => option.id === id)?.url;

describe('playback', () => {
  beforeEach(() => {
    FakeAudio.made = [];
    FakeAudio.refuse = false;
    vi.stubGlobal('Audio', FakeAudio);
  });
  afterEach(() => {
    stopRingtone();
  });

  it('plays a notification once at 0.7, a second one cutting off the first', () => {
    playNotificationSound('message-tick');
    playNotificationSound('message-bip');
    const [first, second] = FakeAudio.made;
    expect(first.src).toBe(urlOf(NOTIFICATION_SOUNDS, 'message-tick'));
    expect(first.playing).toBe(false);
    expect(second.playing).toBe(true);
    expect(second.volume).toBe(0.7);
  });

  it('plays nothing for "none", the default for an id no longer packaged', () => {
    playNotificationSound('none');
    expect(FakeAudio.made).toHaveLength(0);
    playNotificationSound('som-antigo');
    expect(FakeAudio.made[0].src).toBe(urlOf(NOTIFICATION_SOUNDS, DEFAULT_MESSAGE_SOUND));
  });

  it('previews a sound of either list, and nothing for an unknown id', () => {
    previewSound('ringtone-retro-call');
    previewSound('nao-existe');
    previewSound('none');
    expect(FakeAudio.made.map((player) => player.src)).toEqual([
      urlOf(RINGTONES, 'ringtone-retro-call'),
    ]);
    expect(FakeAudio.made[0].loop).toBe(false);
  });

  it('rings one loop at a time: a second start neither restarts nor changes it, one stop silences', () => {
    startRingtone('bugle-call');
    startRingtone('ringtone');
    expect(FakeAudio.made).toHaveLength(1);
    const ring = FakeAudio.made[0];
    expect([ring.src, ring.loop, ring.volume]).toEqual([urlOf(RINGTONES, 'bugle-call'), true, 0.8]);

    playNotificationSound('message-tick');
    expect(ring.playing).toBe(true);

    stopRingtone();
    expect([ring.playing, ring.currentTime]).toEqual([false, 0]);
    startRingtone();
    expect(FakeAudio.made.at(-1)?.src).toBe(urlOf(RINGTONES, DEFAULT_CALL_SOUND));
  });

  it('stays silent when the page refuses to play', async () => {
    FakeAudio.refuse = true;
    expect(() => {
      playNotificationSound('message-1');
      startRingtone('default');
    }).not.toThrow();
    await Promise.resolve();
  });
});
