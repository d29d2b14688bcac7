import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../../desktop/config';
import { facadeHandlers } from '../../service/client';
import type { Channel, Message, User } from '../../service/records';
import { fakeService, sentRequests, type FetchMock } from '../../testing/fakeService';
import { channelRecord } from '../../testing/records';
import { AppProvider } from '../../workspace/AppProvider';
import { Thread } from './Thread';

vi.mock('lottie-web/build/player/lottie_light', () => ({
  default: { loadAnimation: () => ({ addEventListener: vi.fn(), destroy: vi.fn() }) },
}));

const ME: User = { id: '1', name: 'Ana Lima', presence: 'available' };
const BRUNO: User = { id: '7', name: 'Bruno Costa', presence: 'busy' };
const CAMILA: User = { id: '8', name: 'Camila Ferreira', presence: 'available' };
const DM: Channel = channelRecord('d1', { name: 'Bruno Costa', memberIds: ['1', '7'] });
const GROUP: Channel = channelRecord('g1', {
  type: 'group',
  name: 'Baile',
  memberIds: ['1', '7', '8', '9'],
});

const DAY = 86400000;
const NOW = new Date(2026, 5, 23, 12, 0).getTime();

function message(
  id: string,
  authorId: string,
  text: string,
  ts: number,
  changes: Partial<Message> = {},
): Message {
  return { id, channelId: 'd1', authorId, text, ts, ...changes };
}

const HISTORY = [
  message('m1', '7', 'ontem de manhã', NOW - DAY - 3600000),
  message('m2', '1', 'ontem respondi', NOW - DAY - 3000000),
  message('m3', '7', 'bom dia', NOW - 7200000, { pinned: true }),
  message('m4', '7', 'tudo certo?', NOW - 3600000),
  message('m5', '1', 'sim', NOW - 600000),
];

let fetchMock: FetchMock;

function serve(messages: Message[], more: Record<string, unknown> = {}) {
  fetchMock = fakeService({
    'GET /api/korvel/users': { status: 200, body: [ME, BRUNO, CAMILA] },
    'GET /api/korvel/teams': { status: 200, body: [] },
    'GET /api/korvel/channels': { status: 200, body: [DM, GROUP] },
    'GET /api/korvel/preferences': { status: 200, body: {} },
    'GET /api/korvel/channels/d1/messages': { status: 200, body: messages },
    'GET /api/korvel/channels/g1/messages': { status: 200, body: [] },
    'GET /api/korvel/channels/d1/reads': {
      status: 200,
      body: [{ userId: '7', readAt: NOW - 3000000 }],
    },
    'GET /api/korvel/channels/d1/draft': { status: 200, body: null },
    'POST /api/korvel/channels/d1/read': { status: 204 },
    ...(more as Record<string, { status: number; body?: unknown }>),
  });
}

async function renderThread(channel: Channel = DM) {
  const user = userEvent.setup({ delay: null });
  const view = render(
    <AppProvider me={ME} config={DEFAULT_CONFIG} onSignOut={vi.fn()}>
      <Thread channel={channel} />
    </AppProvider>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  return { user, view };
}

const feed = () => screen.getByRole('feed', { name: 'Mensagens' });
const articles = () => within(feed()).getAllByRole('article');
const liveRegion = () => document.querySelector('[aria-live="polite"]');

/** jsdom lays nothing out: the list gets a viewport so the virtual list has room to draw rows. */
function giveTheListAViewport() {
  const original = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'clientHeight');
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
    configurable: true,
    get(this: HTMLElement) {
      return this.getAttribute('role') === 'feed' ? 800 : 0;
    },
  });
  return () => {
    if (original) Object.defineProperty(HTMLElement.prototype, 'clientHeight', original);
  };
}

let restoreLayout: () => void;

beforeEach(() => {
  restoreLayout = giveTheListAViewport();
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'],
  });
  vi.setSystemTime(NOW);
});

afterEach(() => {
  restoreLayout();
  vi.useRealTimers();
});

describe('the message list', () => {
  it('groups by day with separators and moves exactly one message per arrow key', async () => {
    serve(HISTORY);
    const { user } = await renderThread();
    expect(within(feed()).getByText('Ontem')).toBeInTheDocument();
    expect(within(feed()).getByText('Hoje')).toBeInTheDocument();
    const names = () => articles().map((a) => a.getAttribute('data-mid'));
    expect(names()).toEqual(['m1', 'm2', 'm3', 'm4', 'm5']);

    const focusable = articles().filter((a) => a.tabIndex === 0);
    expect(focusable.map((a) => a.dataset.mid)).toEqual(['m5']);
    focusable[0].focus();
    await user.keyboard('{ArrowUp}');
    expect(document.activeElement).toHaveAttribute('data-mid', 'm4');
    await user.keyboard('{ArrowUp}{ArrowUp}');
    expect(document.activeElement).toHaveAttribute('data-mid', 'm2');
    await user.keyboard('{ArrowDown}');
    expect(document.activeElement).toHaveAttribute('data-mid', 'm3');
    expect(
      articles()
        .filter((a) => a.tabIndex === 0)
        .map((a) => a.dataset.mid),
    ).toEqual(['m3']);
  });

  it('reads each message as author, text and time, with "Lida" on what the other read', async () => {
    serve(HISTORY);
    await renderThread();
    expect(articles()[0]).toHaveAccessibleName('Bruno Costa, ontem de manhã, 11:00');
    expect(within(articles()[1]).getByRole('img', { name: 'Lida' })).toBeInTheDocument();
    expect(within(articles()[4]).getByRole('img', { name: 'Enviada' })).toBeInTheDocument();
  });

  it('announces a new message of the open conversation once, politely, and marks it read', async () => {
    serve(HISTORY);
    await renderThread();
    const incoming = message('m6', '7', 'chegou [anim:balloon-2]', NOW);
    act(() => {
      facadeHandlers.onMessage(incoming);
      facadeHandlers.onMessage(incoming);
    });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(articles().map((a) => a.dataset.mid)).toEqual(['m1', 'm2', 'm3', 'm4', 'm5', 'm6']);
    expect(liveRegion()).toHaveTextContent('Nova mensagem de Bruno Costa: chegou 😊 Balloon -2');
    const marks = sentRequests(fetchMock).filter(
      (r) => r.target === '/api/korvel/channels/d1/read',
    );
    expect(marks).toHaveLength(2);

    act(() => facadeHandlers.onMessage(message('m7', '1', 'eu mesma', NOW)));
    expect(liveRegion()).toHaveTextContent('Nova mensagem de Bruno Costa: chegou');
  });

  it('pages older messages from the top until the start of the conversation', async () => {
    const newest = Array.from({ length: 50 }, (_, i) =>
      message(`n${i}`, '7', `n${i}`, NOW - (50 - i) * 1000),
    );
    const older = [message('o1', '7', 'o1', NOW - 900000)];
    serve(newest);
    fetchMock.mockImplementation((input) => {
      const url = new URL(input instanceof Request ? input.url : input.toString());
      if (url.pathname === '/api/korvel/channels/d1/messages') {
        return Promise.resolve(Response.json(url.searchParams.get('before') ? older : newest));
      }
      if (url.pathname === '/api/korvel/users') return Promise.resolve(Response.json([ME, BRUNO]));
      return Promise.resolve(new Response(null, { status: 204 }));
    });
    await renderThread();
    fireEvent.scroll(feed(), { target: { scrollTop: 50 } });
    await act(() => vi.advanceTimersByTimeAsync(0));
    const pages = sentRequests(fetchMock).filter((r) =>
      r.target.startsWith('/api/korvel/channels/d1/messages'),
    );
    expect(pages.map((r) => r.target)).toEqual([
      '/api/korvel/channels/d1/messages?limit=50',
      '/api/korvel/channels/d1/messages?limit=50&before=n0',
    ]);
    expect(articles()[0]).toHaveAttribute('data-mid', 'o1');
    expect(within(feed()).getByText('Início da conversa')).toBeInTheDocument();
  });
});

describe('around the list', () => {
  it('says when the messages could not be read and tries again on request', async () => {
    serve(HISTORY, {
      'GET /api/korvel/channels/d1/messages': { status: 500, body: { error: 'x' } },
    });
    const { user } = await renderThread();
    expect(screen.getByRole('alert')).toHaveTextContent('Não foi possível carregar as mensagens.');
    fetchMock.mockImplementation((input) => {
      const url = new URL(input instanceof Request ? input.url : input.toString());
      const body = url.pathname === '/api/korvel/channels/d1/messages' ? HISTORY : null;
      return Promise.resolve(Response.json(body));
    });
    await user.click(screen.getByRole('button', { name: 'Tentar novamente' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(articles()).toHaveLength(5);
  });

  it('shows who is typing by first names and forgets each 4 s after their last signal', async () => {
    serve([]);
    await renderThread(GROUP);
    act(() => {
      facadeHandlers.onTyping({ channelId: 'g1', userId: '7' });
      facadeHandlers.onTyping({ channelId: 'g1', userId: '8', name: 'Camila Ferreira' });
      facadeHandlers.onTyping({ channelId: 'x', userId: '9', name: 'Outro' });
      facadeHandlers.onTyping({ channelId: 'g1', userId: '1', name: 'Ana' });
    });
    expect(screen.getByText('Bruno e Camila estão digitando…')).toBeInTheDocument();
    act(() => facadeHandlers.onTyping({ channelId: 'g1', userId: '9' }));
    expect(screen.getByText('Várias pessoas estão digitando…')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(3999));
    expect(screen.getByText('Várias pessoas estão digitando…')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByText(/digitando/)).toBeNull();
  });

  it("clears a person's typing as soon as their message arrives", async () => {
    serve([]);
    await renderThread(GROUP);
    act(() => {
      facadeHandlers.onTyping({ channelId: 'g1', userId: '7' });
      facadeHandlers.onTyping({ channelId: 'g1', userId: '8' });
    });
    act(() => facadeHandlers.onMessage({ ...message('m9', '7', 'pronto', NOW), channelId: 'g1' }));
    expect(screen.getByText('Camila está digitando…')).toBeInTheDocument();
    // A message elsewhere ends nobody's typing here.
    act(() => facadeHandlers.onMessage({ ...message('m10', '8', 'oi', NOW), channelId: 'x' }));
    expect(screen.getByText('Camila está digitando…')).toBeInTheDocument();
  });

  it('after a reconnection reads the conversation again, shows what was missed and marks it read', async () => {
    serve(HISTORY);
    await renderThread();
    const missed = message('m6', '7', 'enviada durante a queda', NOW);
    serve([...HISTORY, missed]);
    act(() => {
      facadeHandlers.onChannelsChanged();
      facadeHandlers.onReconnected();
    });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(articles().map((a) => a.dataset.mid)).toEqual(['m1', 'm2', 'm3', 'm4', 'm5', 'm6']);
    const after = sentRequests(fetchMock).map((r) => `${r.method} ${r.target}`);
    const marked = after.indexOf('POST /api/korvel/channels/d1/read');
    expect(marked).toBeGreaterThanOrEqual(0);
    expect(after.slice(marked)).toContain('GET /api/korvel/channels');
  });

  it('searches the loaded messages and counts the matches', async () => {
    serve(HISTORY);
    const { user } = await renderThread();
    await user.click(screen.getByRole('button', { name: 'Buscar na conversa' }));
    await user.type(screen.getByRole('textbox', { name: 'Buscar nesta conversa' }), 'ONTEM');
    expect(screen.getByText('2 resultados')).toBeInTheDocument();
    expect(articles().map((a) => a.dataset.mid)).toEqual(['m1', 'm2']);
    await user.clear(screen.getByRole('textbox', { name: 'Buscar nesta conversa' }));
    await user.type(screen.getByRole('textbox', { name: 'Buscar nesta conversa' }), 'manha');
    expect(articles().map((a) => a.dataset.mid)).toEqual(['m1']);
    await user.clear(screen.getByRole('textbox', { name: 'Buscar nesta conversa' }));
    await user.type(screen.getByRole('textbox', { name: 'Buscar nesta conversa' }), 'ONTEM');
    await user.type(screen.getByRole('textbox', { name: 'Buscar nesta conversa' }), 'xyz');
    expect(screen.getByText('Nenhuma mensagem encontrada para “ONTEMxyz”.')).toBeInTheDocument();
  });

  it('shows the pinned message, and acts on a message only once the user has answered', async () => {
    serve(HISTORY, { 'POST /api/korvel/messages/m5/delete': { status: 204 } });
    const { user } = await renderThread();
    expect(screen.getByText('Mensagem fixada')).toBeInTheDocument();
    expect(screen.getByText('Bruno Costa: bom dia')).toBeInTheDocument();
    const item = (name: RegExp) => within(feed()).getByRole('article', { name });

    await user.click(
      within(item(/^Bruno Costa, tudo certo/)).getByRole('button', { name: 'Mais' }),
    );
    await user.click(screen.getByRole('menuitem', { name: 'Relatar esta mensagem' }));
    expect(screen.getByRole('textbox', { name: 'Motivo do relato' })).toHaveValue(
      'Conteúdo inadequado',
    );
    await user.click(screen.getByRole('button', { name: 'Cancelar' }));

    vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    for (let attempt = 0; attempt < 2; attempt += 1) {
      await user.click(within(item(/^Você, sim/)).getByRole('button', { name: 'Mais' }));
      await user.click(screen.getByRole('menuitem', { name: 'Excluir mensagem' }));
      await act(() => vi.advanceTimersByTimeAsync(0));
    }
    const sent = sentRequests(fetchMock).map((r) => `${r.method} ${r.target}`);
    expect(sent.filter((r) => r.includes('/messages/m'))).toEqual([
      'POST /api/korvel/messages/m5/delete',
    ]);
    expect(articles().map((a) => a.dataset.mid)).toEqual(['m1', 'm2', 'm3', 'm4']);
    expect(screen.getByText('Mensagem excluída.')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(2800));
    expect(screen.queryByText('Mensagem excluída.')).toBeNull();
  });
});
