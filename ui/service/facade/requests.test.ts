import { describe, expect, it } from 'vitest';
import { answerEverything, sentRequests } from '../../testing/fakeService';
import { client } from '../client';

type Row = [
  label: string,
  call: () => Promise<unknown>,
  method: string,
  target: string,
  body?: unknown,
];

const FROM = Date.UTC(2026, 5, 1, 12, 0);
const TO = Date.UTC(2026, 5, 2, 12, 0);

describe('requests sent by the facade', () => {
  it.each<Row>([
    [
      'messages without paging',
      () => client.listMessages('c1'),
      'GET',
      '/api/korvel/channels/c1/messages',
    ],
    [
      'messages with limit 0',
      () => client.listMessages('c1', { limit: 0 }),
      'GET',
      '/api/korvel/channels/c1/messages',
    ],
    [
      'messages with limit and before',
      () => client.listMessages('c1', { limit: 50, before: 'm9' }),
      'GET',
      '/api/korvel/channels/c1/messages?limit=50&before=m9',
    ],
    ['agenda with no bounds', () => client.listAgenda(), 'GET', '/api/korvel/agenda'],
    ['agenda with one bound', () => client.listAgenda(FROM), 'GET', '/api/korvel/agenda'],
    [
      'agenda with both bounds',
      () => client.listAgenda(FROM, new Date(TO)),
      'GET',
      '/api/korvel/agenda?from=2026-06-01T12%3A00%3A00.000Z&to=2026-06-02T12%3A00%3A00.000Z',
    ],
    [
      'events agenda with one bound',
      () => client.listEventos(undefined, TO),
      'GET',
      '/api/korvel/agenda-eventos',
    ],
    ['tasks without filter', () => client.listTasks(), 'GET', '/api/korvel/tasks'],
    ['tasks not mine', () => client.listTasks({ mine: false }), 'GET', '/api/korvel/tasks'],
    [
      'tasks by status, mine',
      () => client.listTasks({ status: 'open', mine: true }),
      'GET',
      '/api/korvel/tasks?status=open&mine=1',
    ],
    [
      'an automation with an id',
      () => client.saveAutomation({ id: 'a3', eventType: 'ticket.created' }),
      'POST',
      '/api/korvel/admin/automations/a3',
      { id: 'a3', eventType: 'ticket.created' },
    ],
    [
      'a new automation',
      () => client.saveAutomation({ eventType: 'ticket.created' }),
      'POST',
      '/api/korvel/admin/automations',
      { eventType: 'ticket.created' },
    ],
    [
      'an automation triggered without data',
      () => client.triggerAutomation('x'),
      'POST',
      '/api/korvel/admin/automations/trigger/event',
      { eventType: 'x', data: {} },
    ],
    [
      'message search, trimmed and escaped',
      () => client.searchMessages('  baile & festa '),
      'GET',
      '/api/korvel/messages/search?q=baile%20%26%20festa&limit=30',
    ],
    ['global search', () => client.globalSearch('a b'), 'GET', '/api/korvel/search?q=a%20b'],
    [
      'e-mail look-up, escaped',
      () => client.lookupUser(' ana+x@lumora.com '),
      'GET',
      '/api/korvel/users/lookup?email=ana%2Bx%40lumora.com',
    ],
    [
      'presence without status text',
      () => client.setPresence('busy'),
      'POST',
      '/api/korvel/presence',
      { status: 'busy' },
    ],
    [
      'a direct conversation',
      () => client.createDm('u2'),
      'POST',
      '/api/korvel/channels/dm',
      { userId: 'u2' },
    ],
    [
      'a team update leaves absent members out',
      () => client.updateTeam('t1', { name: 'Eventos' }),
      'POST',
      '/api/korvel/teams/t1',
      { name: 'Eventos' },
    ],
    [
      'leaving a channel has no body',
      () => client.removeChannelMember('c1', 'u1'),
      'POST',
      '/api/korvel/channels/c1/members/u1/remove',
      undefined,
    ],
    [
      'mark read has no body',
      () => client.markRead('c1'),
      'POST',
      '/api/korvel/channels/c1/read',
      undefined,
    ],
    [
      'a message without extras',
      () => client.sendMessage('c1', 'oi'),
      'POST',
      '/api/korvel/channels/c1/messages',
      { text: 'oi' },
    ],
    [
      'office files of a kind',
      () => client.listOfficeFiles('spreadsheet'),
      'GET',
      '/api/korvel/office/files?kind=spreadsheet',
    ],
    ['all office files', () => client.listOfficeFiles(), 'GET', '/api/korvel/office/files'],
    [
      'studio bookings by period',
      () => client.listEstudioAgendamentos({ dataInicio: '2026-06-01', status: 'confirmado' }),
      'GET',
      '/api/korvel/agenda-estudio?data_inicio=2026-06-01&status=confirmado',
    ],
    [
      'studio graduates, blank text',
      () => client.listEstudioFormandos('   '),
      'GET',
      '/api/korvel/agenda-estudio/formandos',
    ],
    [
      'studio graduates, a name',
      () => client.listEstudioFormandos(' Ana '),
      'GET',
      '/api/korvel/agenda-estudio/formandos?q=Ana&limit=20',
    ],
    [
      'a studio booking renames the photographer',
      () => client.createEstudioAgendamento({ fotografo_id: 4, data: '2026-06-01' }),
      'POST',
      '/api/korvel/agenda-estudio',
      { data: '2026-06-01', estudio_fotografo_id: 4, agendamento_manual: false },
    ],
    [
      'a studio booking without photographer',
      () => client.createEstudioAgendamento({ agendamento_manual: true }),
      'POST',
      '/api/korvel/agenda-estudio',
      { estudio_fotografo_id: null, agendamento_manual: true },
    ],
    [
      'free studio slots',
      () => client.listEstudioHorariosDisponiveis({ servicoId: '2', data: '2026-06-01' }),
      'GET',
      '/api/korvel/agenda-estudio/disponiveis?servico_id=2&data=2026-06-01',
    ],
    [
      'second factor set-up sends an empty object',
      () => client.setup2fa().catch(() => undefined),
      'POST',
      '/api/membership/auth/2fa/setup',
      {},
    ],
    [
      'a share with a user',
      () => client.saveShare('office', 'f1', { userId: 'u2', permission: 'edit' }),
      'POST',
      '/api/korvel/shares/office/f1',
      { userId: 'u2', permission: 'edit' },
    ],
  ])('%s', async (_label, call, method, target, body) => {
    const fetchMock = answerEverything({ status: 200, body: [] });
    await call();
    const [sent] = sentRequests(fetchMock);
    expect({ method: sent.method, target: sent.target, body: sent.body }).toEqual({
      method,
      target,
      body,
    });
  });

  it.each([
    ['a text that is not an address', () => client.lookupUser('ana@lumora'), undefined],
    ['a search shorter than two characters', () => client.searchMessages(' a '), []],
  ])('answers %s without calling the service', async (_label, call, empty) => {
    const fetchMock = answerEverything({ status: 200, body: [{ id: 'x' }] });
    expect(await call()).toEqual(empty);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('tells the activity listeners after everything was marked read', async () => {
    answerEverything({ status: 204 });
    let refreshed = 0;
    const stop = client.onActivityChanged(() => (refreshed += 1));
    await client.markAllActivityRead();
    stop();
    await client.markAllActivityRead();
    expect(refreshed).toBe(1);
  });
});
