import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../desktop/config';
import { emitApiEvent, NETWORK_CHANGE_EVENT } from '../service/apiEvents';
import type { User } from '../service/records';
import { fakeService, sentRequests, type Reply } from '../testing/fakeService';
import { channelRecord } from '../testing/records';
import { AppProvider } from '../workspace/AppProvider';
import { prefs } from '../workspace/prefs';
import { Shell } from './Shell';

const ME: User = {
  id: '1',
  name: 'Ana Lima',
  role: 'Coordenadora',
  presence: 'available',
  roles: ['admin'],
};
const BRUNO: User = { id: '7', name: 'Bruno Costa', email: 'bruno@l.com', presence: 'busy' };
const OUTSIDER: User = {
  id: 'x1',
  name: 'Paula Reis',
  email: 'paula@fora.com',
  presence: 'offline',
  external: true,
};

const ROUTES: Record<string, Reply> = {
  'GET /api/korvel/users': { status: 200, body: [ME, BRUNO] },
  'GET /api/korvel/teams': { status: 200, body: [] },
  'GET /api/korvel/channels': {
    status: 200,
    body: [
      channelRecord('d1', { name: 'Bruno Costa', memberIds: ['1', '7'], unread: 150 }),
      channelRecord('c1', { type: 'channel', name: 'geral', unread: 2 }),
    ],
  },
  'GET /api/korvel/preferences': { status: 200, body: {} },
  'POST /api/korvel/preferences': { status: 204 },
  'POST /api/korvel/presence': { status: 204 },
  'GET /api/korvel/activity': {
    status: 200,
    body: [{ id: 'a1', kind: 'mention', summary: 'x', ts: 1, read: false }],
  },
  'GET /api/membership/atendimento-formando/unread-count': {
    status: 200,
    body: { data: { total: 3 } },
  },
  'GET /api/korvel/agenda': { status: 200, body: { events: [], canViewPublic: false } },
  'GET /api/korvel/messages/search': { status: 200, body: [] },
  'GET /api/korvel/search': { status: 200, body: { files: [], tasks: [] } },
  'GET /api/korvel/users/lookup': { status: 200, body: OUTSIDER },
  'POST /api/korvel/channels/dm': { status: 200, body: { id: 'd9' } },
};

let fetchMock: ReturnType<typeof fakeService>;

async function renderShell(me: User = ME) {
  fetchMock = fakeService(ROUTES);
  const user = userEvent.setup({ delay: null });
  render(
    <AppProvider me={me} config={DEFAULT_CONFIG} onSignOut={vi.fn()}>
      <Shell />
    </AppProvider>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  return user;
}

const targets = () =>
  sentRequests(fetchMock).map((request) => `${request.method} ${request.target}`);
const rail = () => within(screen.getByRole('navigation', { name: 'Módulos' }));

beforeEach(() => {
  vi.useFakeTimers();
  prefs.hydrate({});
});

afterEach(() => {
  vi.useRealTimers();
});

describe('rail', () => {
  it('names icon buttons by their labels and shows the badges', async () => {
    await renderShell();
    const chat = rail().getByRole('button', { name: 'Conversas' });
    expect(chat).toHaveAccessibleDescription('99+');
    expect(rail().getByRole('button', { name: 'Equipes' })).toHaveAccessibleDescription('2');
    expect(rail().getByRole('button', { name: 'Atividade' })).toHaveAccessibleDescription('1');
    expect(
      rail().getByRole('button', { name: 'Atendimento Formandos' }),
    ).toHaveAccessibleDescription('3');
    expect(rail().queryByRole('button', { name: 'Administração' })).toBeNull();
  });

  it('drops a module hidden in the preferences and shows "chat" in its place', async () => {
    const user = await renderShell();
    await user.click(rail().getByRole('button', { name: 'Quadros' }));
    expect(await screen.findByRole('heading', { name: 'Quadros' })).toBeInTheDocument();
    act(() => {
      prefs.setModuleHidden('whiteboard', true);
    });
    expect(rail().queryByRole('button', { name: 'Quadros' })).toBeNull();
    expect(screen.getByRole('heading', { name: 'Conversas' })).toBeInTheDocument();
    act(() => {
      prefs.setModuleHidden('whiteboard', false);
    });
    expect(await screen.findByRole('heading', { name: 'Quadros' })).toBeInTheDocument();
  });

  it('moves what does not fit into "Mais" with the summed badges', async () => {
    const ENTRY = 46;
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (
      this: HTMLElement,
    ) {
      return this.classList.contains('rail-modules') ? 4 * ENTRY : 0;
    });
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(ENTRY);
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: HTMLElement,
    ) {
      const siblings = [...(this.parentElement?.children ?? [])];
      const index = this.dataset.railEntry ? siblings.indexOf(this) : -1;
      return { top: 0, bottom: (index + 1) * ENTRY, right: 60, height: ENTRY } as DOMRect;
    });
    const user = await renderShell();
    // Room for two entries beside "Mais": activity and chat stay, the queue (3) and teams (2) go.
    expect(
      rail()
        .getAllByRole('button')
        .map((b) => b.getAttribute('aria-label')),
    ).toEqual(['Atividade', 'Conversas', 'Mais', 'Configurações', 'Ana Lima']);
    const more = rail().getByRole('button', { name: 'Mais' });
    expect(more).toHaveAccessibleDescription('5');
    await user.click(more);
    expect(screen.getByRole('menuitem', { name: /Atendimento Formandos/ })).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(more).toHaveFocus();
    await user.click(more);
    await user.click(screen.getByRole('menuitem', { name: /Equipes/ }));
    expect(screen.queryByRole('menu', { name: 'Mais' })).toBeNull();
    expect(screen.getByRole('heading', { name: 'Equipes' })).toBeInTheDocument();
  });

  it('shows a tooltip with the label on focus and hides it on blur', async () => {
    await renderShell();
    const teams = rail().getByRole('button', { name: 'Equipes' });
    act(() => {
      teams.focus();
    });
    expect(screen.getByRole('tooltip')).toHaveTextContent('Equipes');
    act(() => {
      teams.blur();
    });
    expect(screen.queryByRole('tooltip')).toBeNull();
  });
});

describe('command palette', () => {
  async function openPalette() {
    const user = await renderShell();
    await user.keyboard('{Control>}k{/Control}');
    return { user, input: screen.getByRole('combobox') };
  }

  it('filters on one letter without asking the service, searches two after 250 ms', async () => {
    const { user, input } = await openPalette();
    expect(screen.getAllByRole('option')).toHaveLength(8);
    await user.type(input, 'o');
    await act(() => vi.advanceTimersByTimeAsync(500));
    const titles = screen
      .getAllByRole('option')
      .map((option) => option.querySelector('.palette-item-title')?.textContent);
    expect(titles).toEqual([
      'Ir para Início',
      'Ir para Conversas',
      'Ir para Arquivos',
      'Ir para Pessoas',
      'Bruno Costa',
      'Bruno Costa',
    ]);
    expect(targets().filter((t) => t.includes('search'))).toEqual([]);
    await user.clear(input);
    await user.type(input, 'an');
    await act(() => vi.advanceTimersByTimeAsync(249));
    expect(targets().filter((t) => t.includes('search'))).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(targets().filter((t) => t.includes('search'))).toEqual([
      'GET /api/korvel/messages/search?q=an&limit=30',
      'GET /api/korvel/search?q=an',
    ]);
  });

  it('offers a person found by e-mail and opens a direct conversation with them', async () => {
    const { user, input } = await openPalette();
    await user.type(input, 'Paula@fora.com');
    await act(() => vi.advanceTimersByTimeAsync(300));
    const option = await screen.findByRole('option', { name: /Paula Reis/ });
    expect(option).toHaveTextContent('paula@fora.com · Externo');
    await user.click(option);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(targets()).toContain('POST /api/korvel/channels/dm');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('keeps the focus on its search field on Tab and Shift+Tab', async () => {
    const { user, input } = await openPalette();
    expect(input).toHaveFocus();
    await user.tab();
    expect(input).toHaveFocus();
    await user.tab({ shift: true });
    expect(input).toHaveFocus();
  });

  it('runs the selected item with Enter and says when nothing matches', async () => {
    const { user, input } = await openPalette();
    await user.type(input, 'zzz');
    expect(screen.getByText('Nenhum resultado para “zzz”')).toBeInTheDocument();
    await user.clear(input);
    await user.type(input, 'Ir para Pessoas{Enter}');
    expect(screen.getByRole('heading', { name: 'Pessoas' })).toBeInTheDocument();
  });
});

describe('presence menu', () => {
  it('marks the current presence, applies a choice and closes with Escape', async () => {
    const user = await renderShell();
    const me = rail().getByRole('button', { name: 'Ana Lima' });
    expect(me).toHaveAccessibleDescription('Disponível');
    await user.click(me);
    expect(screen.getByRole('menuitemradio', { name: 'Disponível' })).toHaveAttribute(
      'aria-checked',
      'true',
    );
    await user.click(screen.getByRole('menuitemradio', { name: 'Ocupado' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(sentRequests(fetchMock).find((r) => r.target === '/api/korvel/presence')?.body).toEqual({
      status: 'busy',
    });
    expect(me).toHaveAccessibleDescription('Ocupado');
    await user.click(me);
    expect(screen.getByRole('menuitemradio', { name: 'Ocupado' })).toHaveAttribute(
      'aria-checked',
      'true',
    );
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();
    expect(me).toHaveFocus();
  });
  it('sets the status message, keeping the presence, and clears it', async () => {
    const user = await renderShell({ ...ME, statusText: 'Em reunião' });
    const me = rail().getByRole('button', { name: 'Ana Lima' });
    const presenceBodies = () =>
      sentRequests(fetchMock)
        .filter((request) => request.target === '/api/korvel/presence')
        .map((request) => request.body);

    await user.click(me);
    await user.click(screen.getByRole('menuitem', { name: 'Definir mensagem de status' }));
    const field = screen.getByRole('textbox', { name: 'Mensagem de status' });
    expect(field).toHaveValue('Em reunião');
    // Escape leaves the editor and keeps the menu.
    await user.keyboard('{Escape}');
    expect(screen.getByRole('menu')).toBeInTheDocument();
    await user.click(screen.getByRole('menuitem', { name: 'Definir mensagem de status' }));
    await user.clear(screen.getByRole('textbox', { name: 'Mensagem de status' }));
    await user.type(
      screen.getByRole('textbox', { name: 'Mensagem de status' }),
      '  Almoço {Enter}',
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByRole('menu')).toBeNull();

    await user.click(me);
    await user.click(screen.getByRole('menuitem', { name: 'Definir mensagem de status' }));
    expect(screen.getByRole('textbox', { name: 'Mensagem de status' })).toHaveValue('Almoço');
    await user.click(screen.getByRole('button', { name: 'Limpar' }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(presenceBodies()).toEqual([
      { status: 'available', statusText: 'Almoço' },
      { status: 'available', statusText: '' },
    ]);
    expect(me).toHaveAccessibleDescription('Disponível');
  });
});

describe('connectivity banner', () => {
  it('shows the offline text until a request succeeds, then the reconnecting text for 1.8 s', async () => {
    await renderShell();
    const banner = screen.getByRole('status');
    act(() => {
      emitApiEvent(NETWORK_CHANGE_EVENT, { online: false, message: 'Failed to fetch' });
    });
    expect(banner).toHaveTextContent(
      'Sem conexão. Suas conversas serão atualizadas ao reconectar.',
    );
    act(() => {
      emitApiEvent(NETWORK_CHANGE_EVENT, { online: true });
    });
    expect(banner).toHaveTextContent('Conexão restabelecida. Sincronizando…');
    act(() => {
      vi.advanceTimersByTime(1799);
    });
    expect(banner).toHaveTextContent('Conexão restabelecida. Sincronizando…');
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(banner).toBeEmptyDOMElement();
  });
});
