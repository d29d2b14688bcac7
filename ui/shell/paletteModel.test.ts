import { describe, expect, it, vi } from 'vitest';
import type { Channel, MessageHit, Team, User } from '../service/records';
import {
  filterItems,
  paletteItems,
  type PaletteActions,
  type PaletteSources,
} from './paletteModel';

const person = (id: string, name: string, role?: string): User => ({
  id,
  name,
  role,
  presence: 'available',
});

const ME = person('me', 'Bruno Costa');
const PATRICIA = person('p', 'Patrícia Gomes', 'Designer');
const JULIANA = person('j', 'Juliana Souza', 'Atendente');

const dm = (id: string, other: User): Channel => ({
  id,
  type: 'dm',
  name: other.name,
  memberIds: [ME.id, other.id],
  unread: 0,
  mentions: 0,
  pinned: false,
  muted: false,
  lastActivity: 0,
  lastMessagePreview: '',
});

const hit = (messageId: string, text: string): MessageHit => ({
  messageId,
  text,
  ts: new Date(2026, 2, 14, 9, 5).getTime(),
  authorName: 'Juliana Souza',
  channelId: 'g',
  channelName: 'geral',
  channelType: 'channel',
});

function sources(changes: Partial<PaletteSources> = {}): PaletteSources {
  return {
    meId: ME.id,
    channels: [dm('d-j', JULIANA)],
    teams: [],
    users: [ME, PATRICIA, JULIANA],
    userById: (id) => [ME, PATRICIA, JULIANA].find((user) => user.id === id),
    agenda: [],
    hits: [],
    found: { files: [], tasks: [] },
    candidate: undefined,
    moduleEntries: [],
    ...changes,
  };
}

function actions(): PaletteActions & Record<string, ReturnType<typeof vi.fn>> {
  return {
    setModule: vi.fn(),
    openChannel: vi.fn(),
    openMessage: vi.fn(),
    showPerson: vi.fn(),
    addAndStartDm: vi.fn(),
    showItem: vi.fn(),
  };
}

const titles = (query: string, from = sources()) =>
  filterItems(paletteItems(from, actions()), query).map((item) => item.title);

describe('the palette filter', () => {
  it.each([
    ['patricia', ['Patrícia Gomes']],
    ['PATRÍCIA', ['Patrícia Gomes']],
    ['designer', ['Patrícia Gomes']],
    ['ir para agenda', ['Ir para Agenda']],
    ['ninguém', []],
  ])('"%s" finds %j, case and accents aside', (query, expected) => {
    expect(titles(query)).toEqual(expected);
  });

  it('keeps every hit the service found, even one whose texts do not hold the query as typed', () => {
    // The service matches word prefixes across the whole message; the words need not be adjacent.
    const hits = [hit('m1', 'A Ação de formatura foi aprovada'), hit('m2', 'Formatura: ação')];
    const shown = titles('acao formatura', sources({ hits }));
    expect(shown).toEqual(['A Ação de formatura foi aprovada', 'Formatura: ação']);
  });

  it('never cuts a service hit to stay within 40 items: local matches give way', () => {
    const many = Array.from({ length: 45 }, (_, n) => person(`u${n}`, `Ana ${n}`));
    const hits = [hit('m1', 'ana')];
    const shown = titles('ana', sources({ users: [ME, ...many], hits }));
    expect(shown).toHaveLength(40);
    expect(shown.at(-1)).toBe('ana');
  });

  it('shows the first eight items for an empty query', () => {
    expect(titles('   ')).toHaveLength(8);
  });
});

describe('what palette items do', () => {
  it('a message hit is dated and opens its conversation at the message', () => {
    const act = actions();
    const [item] = paletteItems(sources({ hits: [hit('m1', 'Orçamento')] }), act).filter(
      (entry) => entry.group === 'Mensagens',
    );
    expect(item.subtitle).toMatch(/^Juliana Souza · #geral · 14 de mar\.?,? 09:05$/);
    item.run();
    expect(act.openMessage).toHaveBeenCalledWith('g', 'm1');
    expect(act.setModule).toHaveBeenCalledWith('teams');
  });

  it('tells apart channels of the same name by their teams', () => {
    const general = (id: string, topic?: string): Channel => ({
      ...dm(id, JULIANA),
      type: 'channel',
      name: 'geral',
      topic,
    });
    const team = (id: string, name: string, channelIds: string[]): Team => ({
      id,
      name,
      color: '#5b6bff',
      glyph: '🎓',
      channelIds,
      memberIds: [ME.id],
    });
    const items = paletteItems(
      sources({
        channels: [general('c1', 'Avisos'), general('c2')],
        teams: [team('t1', 'Toda a empresa', ['c1']), team('t2', 'Cerimonial', ['c2'])],
      }),
      actions(),
    ).filter((entry) => entry.group === 'Canais');
    expect(items.map((item) => [item.title, item.subtitle])).toEqual([
      ['#geral', 'Toda a empresa · Avisos'],
      ['#geral', 'Cerimonial'],
    ]);
  });

  it.each([
    [JULIANA, 'chat', 'openChannel', 'd-j'],
    [PATRICIA, 'people', 'showPerson', 'p'],
  ])('%o leads to module %s through %s(%s)', (who, module, action, argument) => {
    const act = actions();
    const item = paletteItems(sources(), act).find((entry) => entry.id === `person-${who.id}`);
    item?.run();
    expect(act.setModule).toHaveBeenCalledWith(module);
    expect(act[action]).toHaveBeenCalledWith(argument);
  });
});

describe('items a module offers', () => {
  const task = (id: string, title: string) => ({ id, title, status: 'open' as const, dueAt: null });
  const tasks = sources({
    moduleEntries: [
      {
        module: 'tasks',
        group: 'Tarefas',
        entries: [
          { id: 't1', title: 'Revisar contrato do baile', subtitle: 'Aberta' },
          { id: 't2', title: 'Fotos da colação', subtitle: 'Aberta' },
        ],
      },
    ],
  });

  it.each([
    ['contrato', ['Revisar contrato do baile']],
    ['COLACAO', ['Fotos da colação']],
    // The subtitle is not searched: every open task would match its status.
    ['aberta', []],
  ])('are found by their titles: "%s" finds %j', (query, expected) => {
    expect(titles(query, tasks)).toEqual(expected);
  });

  it('open their module at the item, and give way to the same item found by the service', () => {
    const act = actions();
    const found = { files: [], tasks: [task('t1', 'Revisar contrato do baile')] };
    const items = filterItems(paletteItems({ ...tasks, found }, act), 'baile');
    expect(items.map((item) => [item.title, item.found ?? false])).toEqual([
      ['Revisar contrato do baile', true],
    ]);
    items[0].run();
    expect(act.showItem).toHaveBeenCalledWith('tasks', 't1');
    filterItems(paletteItems(tasks, act), 'fotos')[0].run();
    expect(act.showItem).toHaveBeenLastCalledWith('tasks', 't2');
  });
});
