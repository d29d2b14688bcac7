import { describe, expect, it, vi } from 'vitest';
import { failWith, installFakeHost } from '../testing/fakeHost';
import {
  emitFormandoChanged,
  FORMANDO_CHANGED_EVENT,
  listenFormandoChanged,
} from './formandoEvents';

describe('graduate change events', () => {
  it('emits to every window and hands listeners the payload until they unsubscribe', async () => {
    const host = installFakeHost({
      emit_event: (args) => host.emit(String(args?.event), args?.payload),
    });
    const seen: unknown[] = [];
    const stop = listenFormandoChanged((change) => seen.push(change));
    await vi.waitFor(() =>
      expect(host.on).toHaveBeenCalledWith(FORMANDO_CHANGED_EVENT, expect.any(Function)),
    );
    await emitFormandoChanged(7);
    stop();
    await new Promise((resolve) => setTimeout(resolve, 0));
    await emitFormandoChanged(8);
    expect(seen).toEqual([{ id: 7 }]);
  });

  it('logs failures and answers a harmless unsubscribe', async () => {
    const host = installFakeHost({ emit_event: failWith('operação não permitida') });
    vi.mocked(host.on).mockRejectedValue(new Error('operação não permitida'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await emitFormandoChanged(1);
    const stop = listenFormandoChanged(() => undefined);
    await vi.waitFor(() =>
      expect(log).toHaveBeenCalledWith('[fmaction] falha ao escutar mudanças', expect.any(Error)),
    );
    expect(log).toHaveBeenCalledWith('[fmaction] falha ao emitir mudança', expect.any(Error));
    expect(() => stop()).not.toThrow();
  });

  it('does nothing outside the host', async () => {
    await expect(emitFormandoChanged(1)).resolves.toBeUndefined();
    expect(() => listenFormandoChanged(() => undefined)()).not.toThrow();
  });
});
