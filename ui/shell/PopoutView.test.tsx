import { act, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../desktop/config';
import type { User } from '../service/records';
import { fakeService } from '../testing/fakeService';
import { channelRecord } from '../testing/records';
import { AppProvider } from '../workspace/AppProvider';
import { PopoutView } from './PopoutView';

// A pop-out window: the unread count must not take over its title.
vi.mock('../desktop/windowKind', () => ({
  IS_TOAST_WINDOW: false,
  IS_FORMANDO_ACTION_WINDOW: false,
  IS_CALL_WINDOW: false,
  POPOUT_CHANNEL: 'd1',
}));

vi.mock('lottie-web/build/player/lottie_light', () => ({
  default: { loadAnimation: () => ({ addEventListener: vi.fn(), destroy: vi.fn() }) },
}));

const ME: User = { id: '1', name: 'Ana Lima', presence: 'available' };
const BRUNO: User = { id: '7', name: 'Bruno Costa', presence: 'busy' };

async function renderPopout(channelId: string) {
  fakeService({
    'GET /api/korvel/users': { status: 200, body: [ME, BRUNO] },
    'GET /api/korvel/teams': { status: 200, body: [] },
    'GET /api/korvel/channels': {
      status: 200,
      body: [
        channelRecord('d1', { name: 'Bruno Costa', memberIds: ['1', '7'], unread: 3 }),
        channelRecord('g1', { type: 'group', name: 'Baile', memberIds: ['1', '7'] }),
      ],
    },
    'GET /api/korvel/preferences': { status: 200, body: {} },
    'GET /api/korvel/channels/d1/messages': {
      status: 200,
      body: [],
    },
    'GET /api/korvel/channels/d1/reads': { status: 200, body: [] },
    'GET /api/korvel/channels/d1/draft': { status: 200, body: null },
    'POST /api/korvel/channels/d1/read': { status: 204 },
  });
  render(
    <AppProvider me={ME} config={DEFAULT_CONFIG} onSignOut={vi.fn()}>
      <PopoutView channelId={channelId} />
    </AppProvider>,
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

// The whole workspace starts behind the view: generous on a busy machine.
describe('PopoutView', { timeout: 30_000 }, () => {
  it('shows the conversation under a title bar with its name, and nothing of the main window', async () => {
    await renderPopout('d1');
    const [bar] = screen.getAllByRole('banner');
    expect(within(bar).getByText('Bruno Costa')).toBeInTheDocument();
    expect(within(bar).queryByText('Korvel')).toBeNull();
    expect(screen.getByRole('region', { name: 'Bruno Costa' })).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Mensagem para Bruno' })).toBeInTheDocument();
    expect(screen.queryByRole('navigation', { name: 'Módulos' })).toBeNull();
    expect(document.title).toBe('Bruno Costa');
  });

  it('waits for a conversation it does not know, titled "Conversa"', async () => {
    await renderPopout('sumiu');
    expect(screen.getByText('Carregando conversa…')).toBeInTheDocument();
    expect(screen.getByText('Se não abrir, a conversa pode não existir mais.')).toBeInTheDocument();
    expect(screen.queryByRole('feed')).toBeNull();
    expect(document.title).toBe('Conversa');
  });
});
