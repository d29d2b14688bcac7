import { screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { User } from '../../service/records';
import type { Reply } from '../../testing/fakeService';
import { sentRequests } from '../../testing/fakeService';
import { channelRecord } from '../../testing/records';
import { ANA, renderInWorkspace } from '../../testing/workspace';
import { GroupMembersModal } from './GroupMembersModal';

const BRUNO: User = { id: '7', name: 'Bruno Costa', presence: 'available', role: 'Atendente' };
const LUCAS: User = { id: '9', name: 'Lucas Oliveira', presence: 'available', role: 'Atendente' };
const GROUP = channelRecord('g1', { type: 'group', name: 'Baile', memberIds: ['1', '7'] });
const WAIT = { timeout: 10_000 };

/** The dialog over a group of Ana and Bruno (its owner); `add` answers adding people. */
function renderGroup(add: Reply) {
  let members = [
    { id: '1', name: 'Ana Lima', email: 'ana@demo.korvel.test', role: 'member' },
    { id: '7', name: 'Bruno Costa', email: 'bruno@demo.korvel.test', role: 'owner' },
  ];
  const onClose = vi.fn();
  const rendered = renderInWorkspace(<GroupMembersModal channel={GROUP} onClose={onClose} />, {
    'GET /api/korvel/users': { status: 200, body: [ANA, BRUNO, LUCAS] },
    'GET /api/korvel/channels/g1/members': () => ({ status: 200, body: members }),
    'POST /api/korvel/channels/g1/members': () => {
      if (add.status < 300)
        members = [...members, { id: '9', name: 'Lucas Oliveira', email: '', role: 'member' }];
      return add;
    },
    'POST /api/korvel/channels/g1/members/1/remove': { status: 204 },
  });
  return { ...rendered, onClose };
}

const dialog = () => screen.getByRole('dialog', { name: 'Participantes · Baile' });

describe("a group's people", { timeout: 30_000 }, () => {
  it('adds the chosen person, who then counts among the members', async () => {
    const { user, fetchMock } = renderGroup({ status: 204 });
    expect(
      await within(dialog()).findByRole('heading', { name: 'Participantes (2)' }, WAIT),
    ).toBeVisible();
    // Only the owner takes people out.
    expect(within(dialog()).queryByRole('button', { name: 'Remover' })).toBeNull();
    await user.click(await within(dialog()).findByRole('button', { name: /Lucas Oliveira/ }, WAIT));
    expect(within(dialog()).getByText('1 selecionado(s)')).toBeVisible();
    await user.click(within(dialog()).getByRole('button', { name: 'Adicionar' }));

    expect(
      await within(dialog()).findByRole('heading', { name: 'Participantes (3)' }, WAIT),
    ).toBeVisible();
    expect(within(dialog()).getByText('Selecione para adicionar')).toBeVisible();
    const added = sentRequests(fetchMock).find(
      (r) => r.method === 'POST' && r.target === '/api/korvel/channels/g1/members',
    );
    expect(added?.body).toEqual({ memberIds: ['9'] });
  });

  it('keeps the choice and shows why when adding is refused', async () => {
    const refusal = 'Você não participa desta conversa.';
    const { user } = renderGroup({ status: 403, body: { error: refusal } });
    await user.click(await within(dialog()).findByRole('button', { name: /Lucas Oliveira/ }, WAIT));
    await user.click(within(dialog()).getByRole('button', { name: 'Adicionar' }));
    expect(await within(dialog()).findByRole('alert', {}, WAIT)).toHaveTextContent(refusal);
    expect(within(dialog()).getByText('1 selecionado(s)')).toBeVisible();
  });

  it('leaves only on the second press, taking the user out and closing', async () => {
    const { user, fetchMock, onClose } = renderGroup({ status: 204 });
    await user.click(within(dialog()).getByRole('button', { name: 'Sair do grupo' }));
    const leaves = () =>
      sentRequests(fetchMock).filter(
        (r) => r.target === '/api/korvel/channels/g1/members/1/remove',
      );
    expect(leaves()).toHaveLength(0);
    await user.click(within(dialog()).getByRole('button', { name: 'Confirmar saída do grupo' }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalled(), WAIT);
    expect(leaves()).toHaveLength(1);
  });
});
