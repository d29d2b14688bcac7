import { describe, expect, it, vi } from 'vitest';
import { failWith, installFakeHost } from '../testing/fakeHost';
import {
  callWindowSpec,
  formandoActionWindowSpec,
  openChannelWindow,
  openFormandoActionWindow,
} from './secondaryWindows';
import { readWindowKind } from './windowKind';
import { sanitizeLabel } from './windowControl';

describe('sanitizeLabel', () => {
  it.each([
    ['call-abc-123', 'call-abc-123'],
    ['call-sala 1/ção', 'call-sala-1---o'],
    ['call-🎉x', 'call--x'],
    ['call-' + 'x'.repeat(80), 'call-' + 'x'.repeat(55)],
    ['', ''],
  ])('%s → %s', (raw, label) => {
    expect(sanitizeLabel(raw)).toBe(label);
  });
});

describe('readWindowKind', () => {
  it.each([
    ['', { isToast: false, isFormandoAction: false, isCall: false, popoutChannel: null }],
    ['?toast=1', { isToast: true }],
    ['?toast=true', { isToast: false }],
    ['?call=1&ch=9', { isCall: true }],
    ['?popout=c%2042', { popoutChannel: 'c 42' }],
    ['?popout=', { popoutChannel: null }],
    ['?fmaction=refazer&id=12', { isFormandoAction: true }],
    ['?fmaction=refazer&id=0', { isFormandoAction: false }],
    ['?fmaction=refazer', { isFormandoAction: false }],
    ['?fmaction=refazer&id=abc', { isFormandoAction: false }],
    ['?fmaction=&id=3', { isFormandoAction: false }],
  ])('%s', (search, expected) => {
    expect(readWindowKind(search)).toMatchObject(expected);
  });
});

describe('secondary window addresses', () => {
  it('orders the call parameters and shares one window per sanitised code', () => {
    const spec = callWindowSpec({
      ch: '5',
      codigo: 'sala/1',
      base: 'https://meet.example',
      type: 'video',
      role: 'caller',
      members: ['1', '2'],
    });
    expect(spec.page).toBe(
      'index.html?call=1&ch=5&codigo=sala%2F1&base=https%3A%2F%2Fmeet.example&type=video&role=caller&title=&members=1%2C2',
    );
    expect(spec).toMatchObject({
      label: 'call-sala-1',
      title: 'Chamada',
      browserTarget: 'call-sala/1',
    });
    const twin = callWindowSpec({
      ...spec,
      ch: '5',
      codigo: 'sala 1',
      base: '',
      type: 'audio',
      role: 'callee',
    });
    expect(twin.label).toBe(spec.label);
  });

  it.each([
    [{ id: 7 }, 'fmaction-refazer-7', 'index.html?fmaction=refazer&id=7&title=Refazer+parcelas'],
    [
      { id: 7, parcelaId: 3, aid: 9, title: 'Minha' },
      'fmaction-refazer-7-3-a9',
      'index.html?fmaction=refazer&id=7&parcelaId=3&aid=9&title=Minha',
    ],
  ])('builds the graduate action window for %o', (target, label, page) => {
    expect(formandoActionWindowSpec('refazer', target)).toMatchObject({
      label,
      page,
      width: 780,
      height: 740,
      minWidth: 360,
    });
  });
});

describe('opening secondary windows', () => {
  it('uses a browser window outside the host', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await openChannelWindow('a b', 'Geral');
    expect(open).toHaveBeenCalledWith('/index.html?popout=a%20b', '_blank', 'width=520,height=720');
  });

  it('asks the host by label and only logs when it cannot open windows', async () => {
    const host = installFakeHost({ window_exists: () => false });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await openFormandoActionWindow('cobranca', { id: 4 });
    expect(host.call).toHaveBeenCalledWith(
      'open_window',
      expect.objectContaining({ label: 'fmaction-cobranca-4', title: 'Criar cobrança' }),
    );
    expect(log).toHaveBeenCalledWith('[fmaction] erro ao abrir janela', expect.any(Error));
  });

  it('focuses the window already open under the label instead of opening a second', async () => {
    const open = new Set<string>();
    const host = installFakeHost({
      window_exists: (args) => open.has(String(args?.label)),
      open_window: (args) => void open.add(String(args?.label)),
      window_action: () => null,
    });
    await openChannelWindow('42', 'Geral');
    await openChannelWindow('42', 'Geral');
    const commands = host.call.mock.calls
      .map(([command]) => command)
      .filter((command) => command !== 'window_label');
    expect(commands).toEqual(['window_exists', 'open_window', 'window_exists', 'window_action']);
    expect(host.call).toHaveBeenLastCalledWith('window_action', {
      action: 'focus',
      label: 'conv-42',
    });
  });
});

describe('isMainWindow', () => {
  async function freshWindowControl() {
    vi.resetModules();
    return import('./windowControl');
  }

  it('is true outside the host', async () => {
    expect((await freshWindowControl()).isMainWindow()).toBe(true);
  });

  it.each([
    ['main', true],
    ['conv-42', false],
  ])('follows the host label %s once it is known', async (label, expected) => {
    const host = installFakeHost({}, label);
    const labelReads = () => host.call.mock.calls.filter(([command]) => command === 'window_label');
    const { isMainWindow } = await freshWindowControl();
    await vi.waitFor(() => expect(labelReads()).toHaveLength(1));
    await vi.waitFor(() => expect(isMainWindow()).toBe(expected));
    expect(labelReads()).toHaveLength(1);
  });

  it('stays true when the label cannot be read', async () => {
    installFakeHost({ window_label: failWith('sem janela') });
    const { isMainWindow } = await freshWindowControl();
    await Promise.resolve();
    expect(isMainWindow()).toBe(true);
  });
});
