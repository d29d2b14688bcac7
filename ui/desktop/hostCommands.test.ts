import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { installFakeHost } from '../testing/fakeHost';
import { callHost, HOST_COMMANDS, HOST_EVENTS } from './hostCommands';

const hostCatalogue = JSON.parse(
  readFileSync(resolve(import.meta.dirname, '../../host/commands.json'), 'utf8'),
) as { commands: unknown; events: unknown };

describe('host command catalogue', () => {
  it('is the one the host is tested against', () => {
    expect(HOST_COMMANDS).toEqual(hostCatalogue.commands);
    expect(HOST_EVENTS).toEqual(hostCatalogue.events);
  });

  it('passes offered commands to the host with their arguments', async () => {
    const host = installFakeHost({ set_autostart: (args) => args });
    expect(await callHost('set_autostart', { enabled: true })).toEqual({ enabled: true });
    expect(host.call).toHaveBeenCalledWith('set_autostart', { enabled: true });
  });

  it('fails planned commands like an unknown one, without asking the host', async () => {
    const spec = HOST_COMMANDS.check_update as { status: string };
    const status = spec.status;
    spec.status = 'planned';
    try {
      const host = installFakeHost({ check_update: () => 'answered' });
      await expect(callHost('check_update')).rejects.toThrow('comando desconhecido: check_update');
      expect(host.call).not.toHaveBeenCalled();
    } finally {
      spec.status = status;
    }
  });

  it('fails every command outside the host', async () => {
    await expect(callHost('get_config')).rejects.toThrow('comando desconhecido: get_config');
  });
});
