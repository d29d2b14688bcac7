import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../../desktop/config';
import type { User } from '../../service/records';
import { fakeService, type Reply } from '../../testing/fakeService';
import { channelRecord } from '../../testing/records';
import { AppProvider } from '../../workspace/AppProvider';
import { ManageChannelModal } from './ManageChannelModal';

const ME: User = { id: '1', name: 'Ana Lima', presence: 'available' };
const CHANNEL = channelRecord('c1', { type: 'channel', name: 'geral', memberIds: ['1', '7', '9'] });
const REFUSAL = 'Só o dono pode fazer esta alteração.';

function renderMembers(myRole: string, removal: Reply) {
  fakeService({
    'GET /api/korvel/users': { status: 200, body: [ME] },
    'GET /api/korvel/channels': { status: 200, body: [CHANNEL] },
    'GET /api/korvel/teams': { status: 200, body: [] },
    'GET /api/korvel/channels/c1/members': {
      status: 200,
      body: [
        { id: '1', name: 'Ana Lima', role: myRole },
        { id: '7', name: 'Bruno Costa', email: 'bruno@l.com', role: 'member' },
        { id: '9', name: 'Juliana Souza', email: 'juliana@l.com', role: 'member' },
      ],
    },
    'POST /api/korvel/channels/c1/members/9/remove': removal,
  });
  render(
    <AppProvider me={ME} config={DEFAULT_CONFIG} onSignOut={vi.fn()}>
      <ManageChannelModal channel={CHANNEL} onClose={vi.fn()} />
    </AppProvider>,
  );
  return userEvent.setup({ delay: null });
}

/** A member's row in the members list (the picker below lists people again). */
function row(name: string): HTMLElement {
  const [members] = within(screen.getByRole('tabpanel', { name: 'Membros' })).getAllByRole('list');
  return within(members).getByText(new RegExp(name)).closest('li') as HTMLElement;
}

// Generous limits: the dialog waits for the members list and the refusal over the fake network.
const WAIT = { timeout: 10_000 };

describe('channel members', { timeout: 30_000 }, () => {
  it('offers "Remover" only to the channel owner', async () => {
    const user = renderMembers('member', { status: 204 });
    await user.click(screen.getByRole('tab', { name: /Membros/ }));
    await screen.findByText('Juliana Souza', {}, WAIT);
    expect(screen.queryByRole('button', { name: 'Remover' })).toBeNull();
  });

  it('shows a refused removal on the row of the person being removed', async () => {
    const user = renderMembers('owner', { status: 403, body: { error: REFUSAL } });
    await user.click(screen.getByRole('tab', { name: /Membros/ }));
    await screen.findByText('Juliana Souza', {}, WAIT);
    expect(within(row('Ana Lima')).queryByRole('button', { name: 'Remover' })).toBeNull();
    await user.click(within(row('Juliana Souza')).getByRole('button', { name: 'Remover' }));
    expect(await within(row('Juliana Souza')).findByRole('alert', {}, WAIT)).toHaveTextContent(
      REFUSAL,
    );
    expect(screen.getAllByRole('alert')).toHaveLength(1);
  });
});
