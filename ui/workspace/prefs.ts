import { useSyncExternalStore } from 'react';
import { readLocal, writeLocal } from '../desktop/localStore';
import type { Preferences } from '../service/records';

export const PREFS_STORAGE_KEY = 'korvel.prefs';
export const PREFS_SAVE_DELAY_MS = 700;

export type RemoteSaver = (record: Preferences) => Promise<void>;

function defaults(): Preferences {
  return {
    sections: [],
    assignments: {},
    hidden: [],
    notifyAvailable: [],
    order: [],
    hiddenModules: [],
  };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Defaults overlaid with what was stored; members the UI does not know are carried along. */
function overlay(stored: unknown): Preferences {
  return isRecord(stored) ? { ...defaults(), ...(stored as Partial<Preferences>) } : defaults();
}

function readStored(): Preferences {
  const text = readLocal(PREFS_STORAGE_KEY);
  if (text === null) return defaults();
  try {
    return overlay(JSON.parse(text));
  } catch {
    return defaults();
  }
}

let record = readStored();
let remoteSaver: RemoteSaver | null = null;
let pendingSave: ReturnType<typeof setTimeout> | undefined;
let sectionsCreated = 0;
const listeners = new Set<() => void>();

function scheduleSave(): void {
  clearTimeout(pendingSave);
  pendingSave = setTimeout(() => {
    pendingSave = undefined;
    // The saver of that moment: none when the workspace went away meanwhile.
    remoteSaver?.(record).catch(() => {
      // A failed save is not repeated; the next change saves the whole record again.
    });
  }, PREFS_SAVE_DELAY_MS);
}

function publish(next: Preferences, { remote = true } = {}): void {
  record = next;
  try {
    writeLocal(PREFS_STORAGE_KEY, JSON.stringify(record));
  } catch {
    // Storage refused (private mode, quota): the arrangement still lives for this window.
  }
  for (const listener of [...listeners]) listener();
  if (remote && remoteSaver) scheduleSave();
}

/** Adds or removes `id` in a list member; answers undefined when it is already as wanted. */
function toggled(list: string[], id: string, present: boolean): string[] | undefined {
  const has = list.includes(id);
  if (has === present) return undefined;
  return present ? [...list, id] : list.filter((item) => item !== id);
}

export const prefs = {
  get: (): Preferences => record,
  subscribe: (listener: () => void): (() => void) => {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  },
  hydrate: (fromService: Partial<Preferences>): void => {
    publish(overlay(fromService), { remote: false });
  },
  setRemoteSaver: (saver: RemoteSaver | null): void => {
    remoteSaver = saver;
  },
  createSection: (name: string): string => {
    sectionsCreated += 1;
    const id = `sec-${Date.now().toString(36)}-${sectionsCreated}`;
    publish({ ...record, sections: [...record.sections, { id, name }] });
    return id;
  },
  assign: (channelId: string, sectionId: string | null): void => {
    const others = Object.fromEntries(
      Object.entries(record.assignments).filter(([id]) => id !== channelId),
    );
    publish({
      ...record,
      assignments: sectionId === null ? others : { ...others, [channelId]: sectionId },
    });
  },
  hide: (channelId: string): void => {
    const hidden = toggled(record.hidden, channelId, true);
    if (hidden) publish({ ...record, hidden });
  },
  unhide: (channelId: string): void => {
    const hidden = toggled(record.hidden, channelId, false);
    if (hidden) publish({ ...record, hidden });
  },
  reorder: (order: string[]): void => {
    publish({ ...record, order: [...order] });
  },
  setModuleHidden: (moduleId: string, hidden: boolean): void => {
    const hiddenModules = toggled(record.hiddenModules, moduleId, hidden);
    if (hiddenModules) publish({ ...record, hiddenModules });
  },
  setNotifyAvailable: (userId: string, wanted: boolean): void => {
    const notifyAvailable = toggled(record.notifyAvailable, userId, wanted);
    if (notifyAvailable) publish({ ...record, notifyAvailable });
  },
};

/** The current preferences; the component re-renders on every change. */
export function usePrefs(): Preferences {
  return useSyncExternalStore(prefs.subscribe, prefs.get);
}
