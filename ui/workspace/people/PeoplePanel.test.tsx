import { screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { OrgNode, User } from '../../service/records';
import { sentRequests } from '../../testing/fakeService';
import { ANA, renderInWorkspace } from '../../testing/workspace';
import { Shell } from '../../shell/Shell';
import PeoplePanel from './PeoplePanel';

const BRUNO: User = {
  id: '7',
  name: 'Bruno Costa',
  role: 'Fotógrafo',
  department: 'Estúdio',
  presence: 'busy',
  statusText: 'Em sessão',
};
const CARLA: User = { id: '8', name: 'Carla Dias', presence: 'dnd' };
const BOT: User = { id: 'u-bot', name: 'Assistente', presence: 'available' };
const USERS = { 'GET /api/korvel/users': { status: 200, body: [ANA, BRUNO, CARLA, BOT] } };

function org(nodes: OrgNode[]) {
  return { 'GET /api/korvel/org': { status: 200, body: nodes } };
}

describe('the people directory', () => {
  it('refreshes the list, groups by department and leaves the assistant out', async () => {
    const { fetchMock } = renderInWorkspace(<PeoplePanel />, USERS);
    expect(await screen.findByText('3 pessoas')).toBeInTheDocument();
    const panel = within(screen.getByRole('region', { name: 'Pessoas' }));
    const groups = panel.getAllByRole('region').map((group) => group.getAttribute('aria-label'));
    expect(groups).toEqual(['Estúdio', 'Eventos', 'Sem departamento']);
    expect(screen.getByRole('button', { name: /Ana Lima \(Você\)/ })).toHaveTextContent(
      'Coordenadora',
    );
    expect(screen.getByRole('button', { name: /Bruno Costa/ })).toHaveTextContent('Em sessão');
    expect(screen.getByRole('button', { name: /Carla Dias/ })).toHaveTextContent('Não perturbe');
    expect(screen.queryByText('Assistente')).toBeNull();
    const userLists = sentRequests(fetchMock).filter((r) => r.target === '/api/korvel/users');
    expect(userLists.length).toBeGreaterThanOrEqual(2);
  });

  it('searches by name, role or department and says when nobody matches', async () => {
    const { user } = renderInWorkspace(<PeoplePanel />, USERS);
    await screen.findByText('3 pessoas');
    const search = screen.getByPlaceholderText('Buscar por nome, cargo ou setor');
    await user.type(search, 'fotóg');
    expect(screen.getByText('1 pessoa')).toBeInTheDocument();
    await user.clear(search);
    await user.type(search, 'xyz');
    expect(screen.getByText('0 pessoas')).toBeInTheDocument();
    expect(screen.getByText('Nenhuma pessoa encontrada')).toBeInTheDocument();
    expect(
      screen.getByText('Ajuste a busca para encontrar quem você procura.'),
    ).toBeInTheDocument();
  });

  it('opens the person card from the directory in the main window', async () => {
    const { user } = renderInWorkspace(<Shell />, {
      ...USERS,
      'GET /api/korvel/users/7': { status: 200, body: { ...BRUNO, reports: [] } },
    });
    await user.click(screen.getByRole('button', { name: 'Pessoas' }));
    await user.click(await screen.findByRole('button', { name: /Bruno Costa/ }));
    const card = await screen.findByRole('dialog', { name: 'Bruno Costa' });
    expect(within(card).getByText('Fotógrafo · Estúdio')).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Bruno Costa' })).toBeNull();
  });
});

describe('the organisation chart', () => {
  it('draws neither person of a manager cycle and shows the rest in order', async () => {
    const { user } = renderInWorkspace(
      <PeoplePanel />,
      org([
        { id: 'a', name: 'Alice', managerId: 'b' },
        { id: 'b', name: 'Beto', managerId: 'a' },
        { id: 'c', name: 'Célia', managerId: null, title: 'Diretora' },
        { id: 'd', name: 'Davi', managerId: 'c' },
      ]),
    );
    await user.click(screen.getByRole('button', { name: 'Organograma' }));
    expect(screen.getByRole('heading', { name: 'Organograma' })).toBeInTheDocument();
    await screen.findByRole('button', { name: /Célia/ });
    expect(screen.getByRole('button', { name: /Davi/ })).toBeInTheDocument();
    expect(screen.queryByText('Alice')).toBeNull();
    expect(screen.queryByText('Beto')).toBeNull();
    expect(screen.queryByText(/Ainda não há hierarquia definida/)).toBeNull();
  });

  it.each([
    ['several people without managers', [ANA, BRUNO], true],
    ['a single person', [ANA], false],
  ])('with %s the hierarchy hint shown is %s', async (_case, people, shown) => {
    const { user } = renderInWorkspace(
      <PeoplePanel />,
      org(people.map((p) => ({ id: p.id, name: p.name, managerId: null }))),
    );
    await user.click(screen.getByRole('button', { name: 'Organograma' }));
    await screen.findByRole('button', { name: /Ana Lima/ });
    expect(Boolean(screen.queryByText(/Ainda não há hierarquia definida/))).toBe(shown);
  });

  it('says when there is nobody, and reloads after a person card closes', async () => {
    const { user, fetchMock } = renderInWorkspace(<PeoplePanel />, {
      ...org([{ id: '7', name: 'Bruno Costa', managerId: null }]),
      'GET /api/korvel/users/7': { status: 200, body: { ...BRUNO, reports: [] } },
    });
    await user.click(screen.getByRole('button', { name: 'Organograma' }));
    await user.click(await screen.findByRole('button', { name: /Bruno Costa/ }));
    await user.click(
      within(await screen.findByRole('dialog')).getByRole('button', { name: 'Fechar' }),
    );
    await screen.findByRole('button', { name: /Bruno Costa/ });
    expect(sentRequests(fetchMock).filter((r) => r.target === '/api/korvel/org')).toHaveLength(2);
  });

  it('shows "Sem dados de equipe" for an empty organisation', async () => {
    const { user } = renderInWorkspace(<PeoplePanel />, org([]));
    await user.click(screen.getByRole('button', { name: 'Organograma' }));
    expect(await screen.findByText('Sem dados de equipe')).toBeInTheDocument();
  });
});
