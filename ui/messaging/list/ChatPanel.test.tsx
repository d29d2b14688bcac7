import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../../desktop/config';
import { facadeHandlers } from '../../service/client';
import type { User } from '../../service/records';
import { fakeService, sentRequests, type FetchMock } from '../../testing/fakeService';
import { channelRecord } from '../../testing/records';
import { AppProvider } from '../../workspace/AppProvider';
import { prefs } from '../../workspace/prefs';
import ChatPanel from './ChatPanel';

vi.mock('lottie-web/build/player/lottie_light', () => ({
  default: { loadAnimation: () => ({ addEventListener: vi.fn(), destroy: vi.fn() }) },
}));

const ME: User = { id: '1', name: 'Ana Lima', email: 'ana@l.com', presence: 'available' };
const BRUNO: User = {
  id: '7',
  name: 'Bruno Costa',
  role: 'Atendimento',
  email: 'bruno@l.com',
  presence: 'busy',
};
const OUTSIDER: User = {
  id: 'x1',
  name: 'Paula Reis',
  email: 'paula@fora.com',
  presence: 'offline',
  external: true,
};
const BOT: User = { id: 'u-bot', name: 'Robô', presence: 'available' };

let fetchMock: FetchMock;

async function renderPanel() {
  fetchMock = fakeService({
    'GET /api/korvel/users': { status: 200, body: [ME, BRUNO, BOT] },
    'GET /api/korvel/teams': { status: 200, body: [] },
    'GET /api/korvel/channels': {
      status: 200,
      body: [
        channelRecord('d1', {
          name: 'Bruno Costa',
          memberIds: ['1', '7'],
          unread: 3,
          mentions: 1,
          lastActivity: 5,
        }),
        channelRecord('n1', { name: 'Ana Lima', memberIds: ['1'], lastActivity: 4 }),
        channelRecord('g1', { type: 'group', name: 'Baile', memberIds: ['1', '7'], pinned: true }),
        channelRecord('c1', { type: 'channel', name: 'geral' }),
      ],
    },
    'GET /api/korvel/preferences': { status: 200, body: {} },
    'POST /api/korvel/preferences': { status: 204 },
    'POST /api/korvel/channels/g1/pin': { status: 204 },
    'GET /api/korvel/users/lookup': { status: 200, body: OUTSIDER },
    'POST /api/korvel/channels/dm': { status: 200, body: { id: 'd9' } },
  });
  const user = userEvent.setup({ delay: null });
  render(
    <AppProvider me={ME} config={DEFAULT_CONFIG} onSignOut={vi.fn()}>
      <ChatPanel />
    </AppProvider>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  return user;
}

const group = (label: string) => within(screen.getByRole('region', { name: label }));

beforeEach(() => {
  vi.useFakeTimers();
  prefs.hydrate({ sections: [{ id: 's1', name: 'Projetos' }] });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('ChatPanel', () => {
  it('lists direct conversations and groups only, favourites first, notes marked as the user own', async () => {
    await renderPanel();
    expect(group('Favoritos').getByText('Baile')).toBeInTheDocument();
    expect(group('Recentes').getByText('Ana Lima (Você)')).toBeInTheDocument();
    expect(group('Recentes').getByText('@1')).toBeInTheDocument();
    expect(screen.queryByText('geral')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Suas conversas' })).toBeInTheDocument();
    const cards = within(screen.getByRole('region', { name: 'Suas conversas' }));
    expect(cards.getByRole('button', { name: /Bruno/ })).toBeInTheDocument();
    expect(cards.queryByText('Robô')).toBeNull();
  });

  it('moving a favourite into a section unpins it', async () => {
    const user = await renderPanel();
    await user.pointer({ keys: '[MouseRight]', target: screen.getByText('Baile') });
    await user.hover(screen.getByRole('menuitem', { name: 'Mover para' }));
    await user.click(screen.getByRole('menuitemcheckbox', { name: 'Projetos' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(prefs.get().assignments).toEqual({ g1: 's1' });
    expect(group('Projetos').getByText('Baile')).toBeInTheDocument();
    const pin = sentRequests(fetchMock).find((r) => r.target === '/api/korvel/channels/g1/pin');
    expect(pin?.body).toEqual({ pinned: false });
  });

  it('flashes a row when a message arrives for a conversation that is not open', async () => {
    await renderPanel();
    act(() =>
      facadeHandlers.onMessage({ id: 'm', channelId: 'n1', authorId: '1', text: 'nota', ts: 9 }),
    );
    const row = () => screen.getByText('Ana Lima (Você)').closest('li');
    expect(row()).toHaveClass('msg-flash');
    await act(() => vi.advanceTimersByTimeAsync(2400));
    expect(row()).not.toHaveClass('msg-flash');
  });
});

describe('NewConversationModal', () => {
  it('finds a person outside the list by full e-mail after 300 ms and starts a conversation', async () => {
    const user = await renderPanel();
    await user.click(screen.getAllByRole('button', { name: 'Nova conversa' })[0]);
    const dialog = within(screen.getByRole('dialog', { name: 'Nova conversa' }));
    expect(dialog.getByRole('button', { name: 'Conversar' })).toBeDisabled();
    expect(dialog.queryByText('Robô')).toBeNull();
    expect(dialog.getAllByRole('button', { pressed: false })[0]).toHaveTextContent(
      'Ana Lima (Você)',
    );

    await user.type(dialog.getByRole('textbox'), 'paula@fora.com');
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(
      sentRequests(fetchMock).some((r) => r.target.startsWith('/api/korvel/users/lookup')),
    ).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(1));
    await user.click(dialog.getByRole('button', { name: /Paula Reis/ }));
    expect(dialog.getByText('paula@fora.com')).toBeInTheDocument();
    await user.click(dialog.getByRole('button', { name: 'Conversar' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    const dm = sentRequests(fetchMock).find((r) => r.target === '/api/korvel/channels/dm');
    expect(dm?.body).toEqual({ userId: 'x1' });
    expect(screen.queryByRole('dialog', { name: 'Nova conversa' })).toBeNull();
  });

  it('asks for a group name when two or more people are chosen', async () => {
    const user = await renderPanel();
    await user.click(screen.getAllByRole('button', { name: 'Nova conversa' })[0]);
    const dialog = within(screen.getByRole('dialog', { name: 'Nova conversa' }));
    await user.click(dialog.getByRole('button', { name: /Ana Lima/ }));
    await user.click(dialog.getByRole('button', { name: /Bruno Costa/ }));
    expect(dialog.getByText('Grupo com 2 pessoas')).toBeInTheDocument();
    await user.click(dialog.getByRole('button', { name: 'Criar grupo' }));
    expect(dialog.getByRole('alert')).toHaveTextContent('Dê um nome ao grupo.');
  });
});
