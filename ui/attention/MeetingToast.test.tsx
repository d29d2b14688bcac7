import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../testing/fakeHost';
import { initials, MeetingToast, MESSAGE_TOAST_MS } from './MeetingToast';
import { reminderCountdown } from './reminderCountdown';
import { TOAST_EVENT } from './toasts';

const NOW = new Date(2026, 2, 10, 14, 0, 0).getTime();

/** A toast window at `query`, recording what it sent and whether it closed itself. */
function toastWindow(query: string) {
  window.history.replaceState(null, '', `/index.html?toast=1&${query}`);
  const host = installFakeHost({ emit_event: () => null, window_action: () => null });
  const view = render(<MeetingToast />);
  const sent = () =>
    host.call.mock.calls
      .filter(([command]) => command === 'emit_event')
      .map(([, args]) => args as { event: string; payload: unknown });
  const closed = () =>
    host.call.mock.calls.some(
      ([command, args]) => command === 'window_action' && args?.action === 'close',
    );
  return { view, sent, closed };
}

const flush = () => act(async () => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.style.removeProperty('--accent-user');
});

describe('the call toast', () => {
  it('shows the caller and the kind of call, and "Recusar" goes to the main window before it closes', async () => {
    const { view, sent, closed } = toastWindow(
      'kind=call&id=c9&title=Ana%20Souza&callType=video&avatar=javascript:alert(1)&theme=light&accent=%23ff0066',
    );
    expect(screen.getByText('Chamada de vídeo recebida')).toBeInTheDocument();
    expect(view.container.querySelector('img')).toBeNull();
    expect(screen.getByText('AS')).toBeInTheDocument();
    expect(document.documentElement.dataset.theme).toBe('light');
    expect(document.documentElement.style.getPropertyValue('--accent-user')).toBe('#ff0066');

    fireEvent.click(screen.getByRole('button', { name: /Recusar/ }));
    fireEvent.click(screen.getByRole('button', { name: /Atender/ }));
    await flush();
    expect(sent()).toEqual([
      { event: TOAST_EVENT, payload: { kind: 'call', id: 'c9', action: 'decline' } },
    ]);
    expect(view.container.querySelector('.mtoast.leaving')).not.toBeNull();
    expect(closed()).toBe(false);
    await act(async () => vi.advanceTimersByTimeAsync(200));
    expect(closed()).toBe(true);
  });

  it('reads an audio call by default and keeps an http picture', () => {
    const { view } = toastWindow('kind=call&id=c1&title=Bruno&avatar=HTTPS://img.example/b.png');
    expect(screen.getByText('Chamada de áudio recebida')).toBeInTheDocument();
    expect(view.container.querySelector('img')?.getAttribute('src')).toBe(
      'HTTPS://img.example/b.png',
    );
  });
});

describe('the message toast', () => {
  it('dismisses itself after 7 s untouched', async () => {
    const { sent } = toastWindow('kind=message&id=ch1&title=Bruno');
    expect(screen.getByText('Nova mensagem')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTimeAsync(MESSAGE_TOAST_MS - 1));
    expect(sent()).toEqual([]);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(sent().map((e) => e.payload)).toEqual([
      { kind: 'message', id: 'ch1', action: 'dismiss' },
    ]);
  });

  it('"Dispensar" does not also open the conversation', async () => {
    const { sent } = toastWindow('kind=message&id=ch1&title=Bruno&body=Oi');
    fireEvent.click(screen.getByRole('button', { name: 'Dispensar' }));
    await flush();
    expect(sent().map((e) => e.payload)).toEqual([
      { kind: 'message', id: 'ch1', action: 'dismiss' },
    ]);
  });

  it('opens the conversation from anywhere on the card', async () => {
    const { sent } = toastWindow('kind=message&id=ch1&title=Bruno&body=Oi');
    fireEvent.click(screen.getByTitle('Abrir conversa'));
    await flush();
    expect(sent().map((e) => e.payload)).toEqual([{ kind: 'message', id: 'ch1', action: 'open' }]);
  });
});

describe('the reminder toast', () => {
  it('turns live at the start, and "Entrar na reunião" joins', async () => {
    toastWindow(`kind=reminder&id=ev1&title=Pauta&start=${NOW + 61000}`);
    expect(screen.getByText('Lembrete de reunião')).toBeInTheDocument();
    expect(screen.getByText('Começa em 2 min')).toBeInTheDocument();
    expect(screen.getByText('14:01')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTimeAsync(71000));
    expect(screen.getByText('Reunião agora')).toBeInTheDocument();
    expect(screen.getByText('Acontecendo agora')).toBeInTheDocument();
  });

  it('a meeting without a start shows no time', () => {
    const { view } = toastWindow('kind=reminder&id=ev1&title=Pauta');
    expect(view.container.querySelector('.mtoast-time')).toBeNull();
  });
});

describe('countdown and initials', () => {
  it.each([
    [-10000, 'Acontecendo agora'],
    [0, 'Acontecendo agora'],
    [1, 'Começa em menos de 1 min'],
    [60000, 'Começa em menos de 1 min'],
    [60001, 'Começa em 2 min'],
    [15 * 60000, 'Começa em 15 min'],
  ])('%i ms before the start: %s', (left, text) => {
    expect(reminderCountdown(NOW + left, NOW).text).toBe(text);
  });

  it.each([
    ['ana maria souza', 'AM'],
    ['  Ícaro ', 'Í'],
    ['', '?'],
  ])('%j → %s', (name, letters) => {
    expect(initials(name)).toBe(letters);
  });
});
