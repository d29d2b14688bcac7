import { DEFAULT_CONFIG, type AppConfig } from './config';
import { desktopHost } from './host';
import { callHost, type ArgFreeCommand } from './hostCommands';
import { readLocal, removeLocal, writeLocal } from './localStore';

export const CONFIG_STORAGE_KEY = 'korvel.config';
export const TOKEN_STORAGE_KEY = 'korvel.token';

function defaults(): AppConfig {
  return { ...DEFAULT_CONFIG };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readStoredConfig(): AppConfig {
  const stored = readLocal(CONFIG_STORAGE_KEY);
  if (stored === null) return defaults();
  try {
    const parsed: unknown = JSON.parse(stored);
    return isRecord(parsed) ? { ...DEFAULT_CONFIG, ...(parsed as Partial<AppConfig>) } : defaults();
  } catch {
    return defaults();
  }
}

/** Runs a host command and maps any failure, or an answer of the wrong type, to `fallback`. */
async function askHost<T>(
  command: ArgFreeCommand,
  accept: (value: unknown) => value is T,
  fallback: T,
): Promise<T> {
  if (!desktopHost()) return fallback;
  try {
    const value = await callHost(command);
    return accept(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isBoolean = (value: unknown): value is boolean => typeof value === 'boolean';
const isCount = (value: unknown): value is number => typeof value === 'number' && value >= 0;

export async function getConfig(): Promise<AppConfig> {
  if (!desktopHost()) return readStoredConfig();
  return askHost('get_config', (value): value is AppConfig => isRecord(value), defaults());
}

export async function setConfig(config: AppConfig): Promise<void> {
  if (!desktopHost()) {
    writeLocal(CONFIG_STORAGE_KEY, JSON.stringify(config));
    return;
  }
  await callHost('set_config', { config });
}

export async function saveToken(token: string): Promise<void> {
  if (!desktopHost()) {
    writeLocal(TOKEN_STORAGE_KEY, token);
    return;
  }
  await callHost('save_token', { token });
}

/** The stored session token; an empty text counts as none. */
export async function loadToken(): Promise<string | null> {
  const token = desktopHost()
    ? await askHost<string | null>('load_token', isText, null)
    : readLocal(TOKEN_STORAGE_KEY);
  return token ? token : null;
}

export async function clearToken(): Promise<void> {
  if (!desktopHost()) {
    removeLocal(TOKEN_STORAGE_KEY);
    return;
  }
  await callHost('clear_token');
}

/** Registers or unregisters start at login and answers what the system now reports. */
export async function setAutostart(enabled: boolean): Promise<boolean> {
  if (!desktopHost()) return enabled;
  await callHost('set_autostart', { enabled });
  return askHost('is_autostart', isBoolean, enabled);
}

export function isAutostartEnabled(): Promise<boolean | null> {
  return askHost<boolean | null>('is_autostart', isBoolean, null);
}

export function getAppVersion(): Promise<string | null> {
  return askHost<string | null>('get_app_version', isText, null);
}

export function systemIdleSeconds(): Promise<number | null> {
  return askHost<number | null>('system_idle_seconds', isCount, null);
}
