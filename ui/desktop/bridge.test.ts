import { describe, expect, it } from 'vitest';
import { failWith, installFakeHost } from '../testing/fakeHost';
import {
  clearToken,
  CONFIG_STORAGE_KEY,
  getAppVersion,
  getConfig,
  isAutostartEnabled,
  loadToken,
  saveToken,
  setAutostart,
  setConfig,
  systemIdleSeconds,
  TOKEN_STORAGE_KEY,
} from './bridge';
import { DEFAULT_CONFIG } from './config';

describe('bridge outside the host', () => {
  it.each([
    ['absent', null, DEFAULT_CONFIG],
    ['partial', '{"theme":"light"}', { ...DEFAULT_CONFIG, theme: 'light' }],
    ['not JSON', '{theme', DEFAULT_CONFIG],
    ['not an object', '[1,2]', DEFAULT_CONFIG],
  ])('reads a %s stored config', async (_case, stored, expected) => {
    if (stored !== null) localStorage.setItem(CONFIG_STORAGE_KEY, stored);
    expect(await getConfig()).toEqual(expected);
  });

  it('keeps settings and token in local storage across reads', async () => {
    await setConfig({ ...DEFAULT_CONFIG, density: 'compact' });
    await saveToken('tok-1');
    expect((await getConfig()).density).toBe('compact');
    expect(await loadToken()).toBe('tok-1');
    await clearToken();
    expect(localStorage.getItem(TOKEN_STORAGE_KEY)).toBeNull();
    expect(await loadToken()).toBeNull();
  });

  it('treats a stored empty token as none', async () => {
    localStorage.setItem(TOKEN_STORAGE_KEY, '');
    expect(await loadToken()).toBeNull();
  });

  it('answers the requested autostart value and null for host-only facts', async () => {
    expect(await setAutostart(true)).toBe(true);
    expect(await isAutostartEnabled()).toBeNull();
    expect(await getAppVersion()).toBeNull();
    expect(await systemIdleSeconds()).toBeNull();
  });
});

describe('bridge inside the host', () => {
  it('passes the host record through and never touches local storage', async () => {
    const record = { ...DEFAULT_CONFIG, meetingSound: 'message-alert' };
    const host = installFakeHost({ get_config: () => record, set_config: () => null });
    expect(await getConfig()).toEqual(record);
    await setConfig(record);
    expect(host.call).toHaveBeenLastCalledWith('set_config', { config: record });
    expect(localStorage.length).toBe(0);
  });

  it.each([
    ['getConfig', () => getConfig(), DEFAULT_CONFIG],
    ['loadToken', () => loadToken(), null],
    ['isAutostartEnabled', () => isAutostartEnabled(), null],
    ['getAppVersion', () => getAppVersion(), null],
    ['systemIdleSeconds', () => systemIdleSeconds(), null],
  ])('%s answers its fallback when the command fails', async (_name, run, fallback) => {
    installFakeHost({});
    expect(await run()).toEqual(fallback);
  });

  it.each([
    ['setConfig', () => setConfig(DEFAULT_CONFIG), 'set_config'],
    ['saveToken', () => saveToken('t'), 'save_token'],
    ['clearToken', () => clearToken(), 'clear_token'],
    ['setAutostart', () => setAutostart(true), 'set_autostart'],
  ])('%s hands the failure to the caller', async (_name, run, command) => {
    installFakeHost({ [command]: failWith('cofre de credenciais indisponível') });
    await expect(run()).rejects.toThrow('cofre de credenciais indisponível');
  });

  it.each([
    ['token', 'abc', 'abc'],
    ['null', null, null],
    ['empty text', '', null],
  ])('loadToken maps a %s answer', async (_case, answer, expected) => {
    installFakeHost({ load_token: () => answer });
    expect(await loadToken()).toBe(expected);
  });

  it.each([
    ['reports what the system says', () => false, false],
    ['falls back to the requested value', failWith('sem registro'), true],
  ])('setAutostart %s', async (_case, isAutostart, expected) => {
    const host = installFakeHost({ set_autostart: () => null, is_autostart: isAutostart });
    expect(await setAutostart(true)).toBe(expected);
    expect(host.call).toHaveBeenCalledWith('set_autostart', { enabled: true });
  });

  it('sends the token to the vault', async () => {
    const host = installFakeHost({ save_token: () => null });
    await saveToken('segredo');
    expect(host.call).toHaveBeenCalledWith('save_token', { token: 'segredo' });
  });
});
