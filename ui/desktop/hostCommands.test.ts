import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { installFakeHost } from '../testing/fakeHost';
import { callHost, HOST_COMMANDS } from './hostCommands';

const hostCatalogue = JSON.parse(
  readFileSync(resolve(import.meta.dirname, '../../host/commands.json'), 'utf8'),
) as { commands: unknown };

describe('host command catalogue', () => {
  it('is the one the host is tested against', () => {
    expect(HOST_COMMANDS).toEqual(hostCatalogue.commands);
  });

  it('passes offered commands to the host with their arguments', async () => {
    const host = installFakeHost({ set_autostart: (args) => args });
    expect(await callHost('set_autostart', { enabled: true })).toEqual({ enabled: true });
    expect(host.call).toHaveBeenCalledWith('set_autostart', { enabled: true });
  });

  it('fails planned commands like an unknown one, without asking the host', async () => {
    const planned = Object.entries(HOST_COMMANDS).find(([, spec]) => spec.status === 'planned');
    if (!planned) return;
    const host = installFakeHost({ [planned[0]]: () => 'answered' });
    await expect(callHost(planned[0] as 'check_update')).rejects.toThrow(
      `comando desconhecido: ${planned[0]}`,
    );
    expect(host.call).not.toHaveBeenCalled();
  });

  it('fails every command outside the host', async () => {
    await expect(callHost('get_config')).rejects.toThrow('comando desconhecido: get_config');
  });
});
