/**
 * The packaged sounds as two ordered catalogues with stable ids, and their playback: one-shot sounds that cut
 * off the previous one-shot, and one looping ringtone at a time.
 */

export interface SoundOption {
  id: string;
  label: string;
  /** The packaged file's address; absent for silence. */
  url?: string;
}

const NONE: SoundOption = { id: 'none', label: 'Nenhum' };

/** Lower case, runs of anything but a–z and 0–9 as one "-", none at either end. */
export function slug(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '');
}

/** A file's label (its name without the extension) and its lower-cased extension. */
function labelAndExtension(path: string): [string, string] {
  const base = path.slice(path.lastIndexOf('/') + 1);
  const dot = base.lastIndexOf('.');
  if (dot <= 0) return [base, ''];
  return [base.slice(0, dot), base.slice(dot + 1).toLowerCase()];
}

const collator = new Intl.Collator('pt-BR');

/** One folder's files (path → packaged address) as a catalogue, silence first. */
export function buildCatalog(files: Readonly<Record<string, string>>): SoundOption[] {
  const kept = new Map<string, { url: string; extension: string }>();
  for (const [path, url] of Object.entries(files)) {
    const [label, extension] = labelAndExtension(path);
    const earlier = kept.get(label);
    if (!earlier || (extension === 'mp3' && earlier.extension !== 'mp3')) {
      kept.set(label, { url, extension });
    }
  }
  const labels = [...kept.keys()].sort(collator.compare);
  return [
    NONE,
    ...labels.map((label, index) => ({
      id: slug(label),
      label: `Som ${index + 1}`,
      url: kept.get(label)?.url,
    })),
  ];
}

/** `wanted` when the list holds it, else its first sound, else silence. */
export function pickDefault(list: readonly SoundOption[], wanted: string): string {
  if (list.some((option) => option.id === wanted)) return wanted;
  return list.find((option) => option.id !== NONE.id)?.id ?? NONE.id;
}

const packaged = (files: Record<string, unknown>) => files as Record<string, string>;

export const NOTIFICATION_SOUNDS = buildCatalog(
  packaged(
    import.meta.glob('../assets/sounds/notification/*', {
      eager: true,
      query: '?url',
      import: 'default',
    }),
  ),
);
export const RINGTONES = buildCatalog(
  packaged(
    import.meta.glob('../assets/sounds/ringtones/*', {
      eager: true,
      query: '?url',
      import: 'default',
    }),
  ),
);

export const DEFAULT_MESSAGE_SOUND = pickDefault(NOTIFICATION_SOUNDS, 'message-notification');
export const DEFAULT_MEETING_SOUND = pickDefault(NOTIFICATION_SOUNDS, 'message-outgoing');
export const DEFAULT_CALL_SOUND = pickDefault(RINGTONES, 'default');

/** The sound `id` names in `list`; an id no longer packaged falls back to `fallback`; "none" is silence. */
function resolve(
  list: readonly SoundOption[],
  id: string,
  fallback?: string,
): SoundOption | undefined {
  if (id === NONE.id) return undefined;
  const named = (wanted: string) => list.find((option) => option.id === wanted && option.url);
  return named(id) ?? (fallback === undefined ? undefined : named(fallback));
}

const ONE_SHOT_VOLUME = 0.7;
const RING_VOLUME = 0.8;

let oneShotEl: HTMLAudioElement | null = null;
let ringEl: HTMLAudioElement | null = null;

/** Starts a player; a refused start (no user gesture yet) or a file that cannot play stays silent. */
function start(player: HTMLAudioElement): void {
  try {
    const started = player.play() as Promise<void> | undefined;
    started?.catch(() => undefined);
  } catch {
    // Playback is a nicety: nothing to report.
  }
}

function playOnce(sound: SoundOption | undefined): void {
  if (!sound?.url) return;
  oneShotEl?.pause();
  const player = new Audio(sound.url);
  player.volume = ONE_SHOT_VOLUME;
  oneShotEl = player;
  start(player);
}

/** Plays a notification sound once, cutting off the one-shot already playing (never the ringtone). */
export function playNotificationSound(id: string): void {
  playOnce(resolve(NOTIFICATION_SOUNDS, id, DEFAULT_MESSAGE_SOUND));
}

/** Plays any packaged sound once (the settings' "Ouvir"). */
export function previewSound(id: string): void {
  playOnce(resolve(NOTIFICATION_SOUNDS, id) ?? resolve(RINGTONES, id));
}

/** Starts the ringtone loop unless one is already ringing. */
export function startRingtone(id: string = DEFAULT_CALL_SOUND): void {
  if (ringEl) return;
  const sound = resolve(RINGTONES, id, DEFAULT_CALL_SOUND);
  if (!sound?.url) return;
  const player = new Audio(sound.url);
  player.loop = true;
  player.volume = RING_VOLUME;
  ringEl = player;
  start(player);
}

export function stopRingtone(): void {
  if (!ringEl) return;
  ringEl.pause();
  ringEl.currentTime = 0;
  ringEl = null;
}
