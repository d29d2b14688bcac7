import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeWindows } from '../testing/fakeHost';
import type { Monitor, ToastRequest } from './toasts';

/** The page's windows on a fake desktop, and where each toast went: x, y and height. */
function fakeDesktop(monitor: Partial<Monitor> | null = null) {
  const desktop = installFakeWindows(monitor);
  const place = (label: string) => {
    const options = desktop.windows.get(label);
    return options && [options.x, options.y, options.height];
  };
  return { ...desktop, place };
}

// Each test starts with no places taken and no openings queued.
const fresh = () => import('./toasts');

const call = (id: string): ToastRequest => ({ kind: 'call', id, title: 'Ana Souza' });

beforeEach(() => {
  vi.resetModules();
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('toast placement and stacking', () => {
  // Base of a 1920 × 1080 screen: x = 1920 − 366 − 18 = 1536; a call's y = 1080 − 132 − 54 = 894.
  it.each([
    [
      'two calls at once: the second 144 higher',
      null,
      [call('1'), call('2')],
      [
        [1536, 894, 132],
        [1536, 750, 132],
      ],
    ],
    [
      'a reminder, then a call computed with its own height',
      null,
      [{ kind: 'reminder' as const, id: 'r', title: 'Reunião de pauta', start: 1 }, call('1')],
      [
        [1536, 852, 174],
        [1536, 750, 132],
      ],
    ],
    [
      'scale 1.5 on 2880 × 1620 physical pixels: inside 1920 × 1080 logical',
      { x: 0, y: 0, width: 2880, height: 1620, scaleFactor: 1.5 },
      [call('1')],
      [[1536, 894, 132]],
    ],
    [
      'a second monitor to the right, at its own origin',
      { x: 1920, y: 0, width: 1280, height: 1024, scaleFactor: 1 },
      [call('1')],
      [[1920 + 1280 - 384, 1024 - 186, 132]],
    ],
  ])('%s', async (_case, monitor, requests, expected) => {
    const desktop = fakeDesktop(monitor);
    const { openMeetingToast, toastLabel } = await fresh();
    await Promise.all(requests.map((request) => openMeetingToast(request)));
    expect(requests.map((r) => desktop.place(toastLabel(r.kind, r.id)))).toEqual(expected);
  });

  it('opens unfocused, on top, frameless and off the taskbar, titled by the request', async () => {
    const desktop = fakeDesktop();
    const { openMeetingToast } = await fresh();
    await openMeetingToast({ kind: 'reminder', id: 'ev 1', title: '' });
    expect(desktop.windows.get('mtoast-reminder-ev-1')).toMatchObject({
      title: 'Reunião',
      width: 366,
      focus: false,
      alwaysOnTop: true,
      skipTaskbar: true,
      decorations: false,
      resizable: false,
      transparent: true,
    });
  });

  it('puts the next toast into the lowest freed place while the higher ones stay', async () => {
    const desktop = fakeDesktop();
    const { openMeetingToast, closeMeetingToast } = await fresh();
    for (const id of ['1', '2', '3']) await openMeetingToast(call(id));
    await closeMeetingToast('call', '1');
    await vi.waitFor(() => {
      expect(desktop.windows.has('mtoast-call-1')).toBe(false);
    });
    // The page hears the window go on the next turn.
    await new Promise((resolve) => setTimeout(resolve, 0));
    await openMeetingToast(call('4'));
    expect(['2', '3', '4'].map((id) => desktop.place(`mtoast-call-${id}`)?.[1])).toEqual([
      750, 606, 894,
    ]);
  });

  it('focuses the call toast a conversation already has, and replaces a message toast', async () => {
    const desktop = fakeDesktop();
    const { openMeetingToast } = await fresh();
    await openMeetingToast(call('7'));
    await openMeetingToast(call('7'));
    expect(desktop.focused).toEqual(['mtoast-call-7']);
    expect(desktop.host.call.mock.calls.filter(([c]) => c === 'open_window')).toHaveLength(1);

    const message = (body: string): ToastRequest => ({
      kind: 'message',
      id: '7',
      title: 'Ana',
      body,
    });
    await openMeetingToast(message('primeira'));
    await openMeetingToast(message('segunda'));
    const replaced = desktop.windows.get('mtoast-message-7');
    expect(String(replaced?.url)).toContain('body=segunda');
    // Its old place was freed when it was replaced: above the call, in slot 1 again.
    expect(replaced?.y).toBe(1080 - 110 - 54 - 122);
  });

  it('frees the place of a window that could not be created, and the queue goes on', async () => {
    const desktop = fakeDesktop();
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    desktop.refuse.add('mtoast-call-1');
    const { openMeetingToast } = await fresh();
    await Promise.all([openMeetingToast(call('1')), openMeetingToast(call('2'))]);
    expect(desktop.place('mtoast-call-2')).toEqual([1536, 894, 132]);
    expect(error).toHaveBeenCalledWith('[toast] erro ao abrir janela', expect.any(Error));
  });

  it('does nothing outside the host', async () => {
    const { openMeetingToast, closeMeetingToast, emitToastAction, listenToastAction } =
      await fresh();
    await expect(openMeetingToast(call('1'))).resolves.toBeUndefined();
    await expect(closeMeetingToast('call', '1')).resolves.toBeUndefined();
    const heard = vi.fn();
    listenToastAction(heard)();
    await emitToastAction({ kind: 'call', id: '1', action: 'accept' });
    expect(heard).not.toHaveBeenCalled();
  });
});

describe('toast labels and page parameters', () => {
  it('labels one toast per kind and id, with only letters, digits and "-", cut to 60', async () => {
    const { toastLabel } = await fresh();
    expect(toastLabel('call', 'c/1 ç')).toBe('mtoast-call-c-1--');
    expect(toastLabel('message', 'x'.repeat(80))).toHaveLength(60);
  });

  it('passes only the members given, and reads missing ones as defaults', async () => {
    const { toastPage, readToastParams } = await fresh();
    const page = toastPage({
      kind: 'reminder',
      id: 'e1',
      title: 'Pauta & ata',
      start: 1700000000000,
      avatar: '',
      theme: 'light',
    });
    expect(page).toBe(
      'index.html?toast=1&kind=reminder&id=e1&title=Pauta+%26+ata&start=1700000000000&theme=light',
    );
    expect(readToastParams(page.slice(page.indexOf('?')))).toMatchObject({
      kind: 'reminder',
      title: 'Pauta & ata',
      start: 1700000000000,
      theme: 'light',
      avatar: '',
    });
    expect(readToastParams('?toast=1')).toEqual({
      kind: 'call',
      id: '',
      title: '',
      subtitle: '',
      callType: 'audio',
      avatar: '',
      body: '',
      start: 0,
      theme: '',
      accent: '',
    });
  });
});

describe('toast actions', () => {
  it('reach every listening window until it stops listening', async () => {
    fakeDesktop();
    const { emitToastAction, listenToastAction } = await fresh();
    const heard = vi.fn();
    const stop = listenToastAction(heard);
    await vi.waitFor(() => {
      expect(window.__KORVEL_HOST__?.on).toHaveBeenCalled();
    });
    await emitToastAction({ kind: 'call', id: '9', action: 'decline' });
    stop();
    await new Promise((resolve) => setTimeout(resolve, 0));
    await emitToastAction({ kind: 'call', id: '9', action: 'accept' });
    expect(heard.mock.calls).toEqual([[{ kind: 'call', id: '9', action: 'decline' }]]);
  });

  it('in the main window, a message toast\'s "open" opens its conversation and closes the toast', async () => {
    const desktop = fakeDesktop();
    const { installMessageToastActions, openMeetingToast, emitToastAction } = await fresh();
    const { setNotifyEnv } = await import('./notifyEnv');
    const opened: string[] = [];
    setNotifyEnv({ onOpenChannel: (id) => opened.push(id) });
    installMessageToastActions();
    await openMeetingToast({ kind: 'message', id: 'ch5', title: 'Ana' });
    await emitToastAction({ kind: 'message', id: 'ch5', action: 'dismiss' });
    await emitToastAction({ kind: 'message', id: 'ch5', action: 'open' });
    await vi.waitFor(() => {
      expect(desktop.windows.has('mtoast-message-ch5')).toBe(false);
    });
    expect(opened).toEqual(['ch5']);
  });
});
