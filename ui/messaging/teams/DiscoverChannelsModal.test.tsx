import { screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Channel, Team } from '../../service/records';
import { sentRequests } from '../../testing/fakeService';
import { channelRecord } from '../../testing/records';
import { renderInWorkspace } from '../../testing/workspace';
import TeamsPanel from './TeamsPanel';

const GENERAL = channelRecord('c1', { type: 'channel', name: 'geral', memberIds: ['1', '7'] });
const SCRIPTS = channelRecord('c2', { type: 'channel', name: 'roteiros', memberIds: ['1', '7'] });
const TEAM: Team = {
  id: 't1',
  name: 'Cerimonial',
  color: '#5b6bff',
  glyph: '🎓',
  channelIds: ['c1', 'c2'],
  memberIds: ['1', '7'],
};
const OFFERED = [{ id: 'c2', name: 'roteiros', topic: 'Falas da colação', memberCount: 2 }];
const WAIT = { timeout: 10_000 };

/** The teams module of someone who left "roteiros"; `join` answers the attempt to enter it. */
function renderTeams(join: { status: number; body?: unknown }, offered: unknown = OFFERED) {
  let channels: Channel[] = [GENERAL];
  return renderInWorkspace(<TeamsPanel />, {
    'GET /api/korvel/teams': { status: 200, body: [TEAM] },
    'GET /api/korvel/channels': () => ({ status: 200, body: channels }),
    'GET /api/korvel/teams/t1/channels/discover': { status: 200, body: offered },
    'POST /api/korvel/channels/c2/join': () => {
      if (join.status < 300) channels = [GENERAL, SCRIPTS];
      return join;
    },
    'POST /api/korvel/channels/c1/read': { status: 204 },
    'POST /api/korvel/channels/c2/read': { status: 204 },
  });
}

const teamsColumn = () => screen.getByRole('complementary', { name: 'Equipes' });

describe("a team's other channels", { timeout: 30_000 }, () => {
  it('lists a channel one left and, once entered, shows it in the team and opens it', async () => {
    const { user, fetchMock } = renderTeams({ status: 200, body: { id: 'c2' } });
    await within(teamsColumn()).findByRole('button', { name: 'geral' }, WAIT);
    expect(within(teamsColumn()).queryByRole('button', { name: 'roteiros' })).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Outros canais de Cerimonial' }));
    const dialog = await screen.findByRole('dialog', { name: 'Outros canais · Cerimonial' });
    const row = (await within(dialog).findByText('roteiros', {}, WAIT)).closest(
      'li',
    ) as HTMLElement;
    expect(row).toHaveTextContent('2 membro(s) · Falas da colação');
    await user.click(within(row).getByRole('button', { name: 'Entrar' }));

    expect(
      await within(teamsColumn()).findByRole('button', { name: 'roteiros', current: true }, WAIT),
    ).toBeVisible();
    expect(screen.queryByRole('dialog', { name: /Outros canais/ })).toBeNull();
    expect(sentRequests(fetchMock).map((r) => `${r.method} ${r.target}`)).toContain(
      'POST /api/korvel/channels/c2/join',
    );
  });

  it('shows a refusal in the dialog and lets the person try again', async () => {
    const refusal =
      'Você foi removido deste canal. Peça a quem o gerencia para adicioná-lo de volta.';
    const { user } = renderTeams({ status: 403, body: { error: refusal } });
    await user.click(
      await screen.findByRole('button', { name: 'Outros canais de Cerimonial' }, WAIT),
    );
    const dialog = await screen.findByRole('dialog', { name: 'Outros canais · Cerimonial' });
    await user.click(await within(dialog).findByRole('button', { name: 'Entrar' }, WAIT));
    expect(await within(dialog).findByRole('alert', {}, WAIT)).toHaveTextContent(refusal);
    expect(within(dialog).getByRole('button', { name: 'Entrar' })).toBeEnabled();
  });

  it('says so when there is no other public channel', async () => {
    const { user } = renderTeams({ status: 200 }, []);
    await user.click(
      await screen.findByRole('button', { name: 'Outros canais de Cerimonial' }, WAIT),
    );
    expect(
      await screen.findByText(
        'Você já participa de todos os canais públicos desta equipe.',
        {},
        WAIT,
      ),
    ).toBeVisible();
  });
});
