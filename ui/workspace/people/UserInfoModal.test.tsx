import { screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { UserDetail } from '../../service/records';
import { sentRequests } from '../../testing/fakeService';
import { renderInWorkspace } from '../../testing/workspace';
import { UserInfoModal } from './UserInfoModal';

const ALICE: UserDetail = {
  id: 'a',
  name: 'Alice Prado',
  email: 'alice@demo.korvel.test',
  phone: '+55 (11) 99999-0000',
  role: 'Gerente',
  department: 'Eventos',
  company: 'Lumora',
  presence: 'away',
  statusText: 'Almoço',
  managerId: 'b',
  managerName: 'Beto Ramos',
  reports: [{ id: 'c', name: 'Caio Nunes', presence: 'available' }],
};

const CYCLE = [
  { id: 'a', name: 'Alice Prado', managerId: 'b', title: 'Gerente' },
  { id: 'b', name: 'Beto Ramos', managerId: 'a' },
  { id: 'c', name: 'Caio Nunes', managerId: 'a' },
];

function open(detail: unknown, onOpenPerson = vi.fn(), onClose = vi.fn()) {
  const rendered = renderInWorkspace(
    <UserInfoModal userId="a" onClose={onClose} onOpenPerson={onOpenPerson} />,
    {
      'GET /api/korvel/users/a': { status: 200, body: detail },
      'GET /api/korvel/org': { status: 200, body: CYCLE },
      'POST /api/korvel/channels/dm': { status: 200, body: { id: 'd1' } },
    },
  );
  return { ...rendered, onOpenPerson, onClose };
}

describe('the person card', () => {
  it('shows the overview, with the extra contact rows on demand', async () => {
    const { user, onOpenPerson } = open(ALICE);
    const card = within(await screen.findByRole('dialog', { name: 'Alice Prado' }));
    expect(card.getByText('Gerente · Eventos')).toBeInTheDocument();
    expect(card.getByText(/Ausente · Almoço/)).toBeInTheDocument();
    expect(card.getByText(/Seu horário local/)).toBeInTheDocument();
    expect(card.getByTitle('Ligar')).toHaveAttribute('href', 'tel:+5511999990000');
    expect(card.getByTitle('E-mail')).toHaveAttribute('href', 'mailto:alice@demo.korvel.test');
    expect(card.queryByText('Reporta-se a')).toBeNull();

    await user.click(card.getByRole('button', { name: 'Mostrar mais informações de contato' }));
    await user.click(card.getByRole('button', { name: 'Beto Ramos' }));
    expect(onOpenPerson).toHaveBeenCalledWith('b');
    expect(
      card.getByRole('button', { name: 'Mostrar menos informações de contato' }),
    ).toBeVisible();
  });

  it('draws the chain of a manager cycle with each person once, and the direct reports', async () => {
    const { user, fetchMock } = open(ALICE);
    const card = within(await screen.findByRole('dialog'));
    await user.click(card.getByRole('tab', { name: 'Organização' }));
    await card.findByText('Linha hierárquica');
    const [chain] = card.getAllByRole('list');
    const names = within(chain).getAllByText(/Prado|Ramos/, { selector: 'strong' });
    expect(names.map((name) => name.textContent)).toEqual(['Beto Ramos', 'Alice Prado']);
    expect(within(chain).getAllByRole('listitem')[1].firstElementChild).toHaveAttribute(
      'aria-current',
      'true',
    );
    expect(card.getByText('Subordinados diretos (1)')).toBeInTheDocument();
    expect(within(chain).getAllByTitle('2 pessoa(s) abaixo')).toHaveLength(2);

    await user.click(card.getByRole('tab', { name: 'Contato' }));
    await user.click(card.getByRole('tab', { name: 'Organização' }));
    expect(sentRequests(fetchMock).filter((r) => r.target === '/api/korvel/org')).toHaveLength(1);
  });

  it('copes with a detail that lists no reports at all', async () => {
    const { user } = open({ ...ALICE, reports: undefined });
    const card = within(await screen.findByRole('dialog', { name: 'Alice Prado' }));
    await user.click(card.getByRole('tab', { name: 'Organização' }));
    expect(await card.findByText('Linha hierárquica')).toBeInTheDocument();
    expect(card.queryByText(/Subordinados diretos/)).toBeNull();
  });

  it('moves between tabs with the arrow keys', async () => {
    const { user } = open(ALICE);
    const card = within(await screen.findByRole('dialog'));
    card.getByRole('tab', { name: 'Visão geral' }).focus();
    await user.keyboard('{ArrowRight}');
    expect(card.getByRole('tab', { name: 'Contato' })).toHaveFocus();
    expect(card.getByRole('tab', { name: 'Contato' })).toHaveAttribute('aria-selected', 'true');
    await user.keyboard('{ArrowLeft}{ArrowLeft}');
    expect(card.getByRole('tab', { name: 'Organização' })).toHaveFocus();
  });

  it('starts a direct conversation and closes', async () => {
    const { user, fetchMock, onClose } = open(ALICE);
    await user.click(await screen.findByRole('button', { name: 'Mensagem' }));
    expect(onClose).toHaveBeenCalled();
    await vi.waitFor(() =>
      expect(
        sentRequests(fetchMock).find((r) => r.target === '/api/korvel/channels/dm')?.body,
      ).toEqual({ userId: 'a' }),
    );
  });

  it.each([
    ['nothing', undefined, 'Usuário não encontrado.'],
    ['a failure', null, 'Não foi possível carregar os dados desta pessoa.'],
  ])('tells when the service answers %s', async (_case, body, text) => {
    renderInWorkspace(<UserInfoModal userId="a" onClose={vi.fn()} />, {
      'GET /api/korvel/users/a': body === null ? { status: 500 } : { status: 200, body },
    });
    expect(await screen.findByText(text)).toBeInTheDocument();
  });
});
