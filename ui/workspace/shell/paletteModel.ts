import type { GlobalSearchResult } from '../../service/facade/messages';
import type { AgendaEvent, Channel, MessageHit, User } from '../../service/records';

export interface PaletteItem {
  id: string;
  group: string;
  title: string;
  subtitle?: string;
  /** Matched by the filter but not shown. */
  extra?: string;
  avatar?: User;
  run: () => void;
}

export interface PaletteActions {
  setModule: (module: string) => void;
  openChannel: (channelId: string) => void;
  addAndStartDm: (person: User) => void;
}

export interface PaletteSources {
  meId: string;
  channels: readonly Channel[];
  users: readonly User[];
  userById: (id: string) => User | undefined;
  agenda: readonly AgendaEvent[];
  hits: readonly MessageHit[];
  found: GlobalSearchResult;
  candidate: User | undefined;
}

const NAVIGATION: readonly [string, string][] = [
  ['activity', 'Ir para Início'],
  ['chat', 'Ir para Conversas'],
  ['teams', 'Ir para Equipes'],
  ['calls', 'Ir para Chamadas'],
  ['meetings', 'Ir para Agenda'],
  ['files', 'Ir para Arquivos'],
  ['people', 'Ir para Pessoas'],
];

const BOT_ID = 'u-bot';
const EMPTY_QUERY_ITEMS = 8;
const MAX_ITEMS = 40;

const joined = (...parts: (string | undefined)[]) => parts.filter(Boolean).join(' · ');

const moduleFor = (type: string | undefined) => (type === 'channel' ? 'teams' : 'chat');

function agendaWhen(start: number): string {
  return new Date(start).toLocaleString('pt-BR', {
    day: '2-digit',
    month: 'short',
    hour: '2-digit',
    minute: '2-digit',
  });
}

/** Every palette item, grouped in display order. */
export function paletteItems(sources: PaletteSources, actions: PaletteActions): PaletteItem[] {
  const open = (channelId: string, type: string | undefined) => () => {
    actions.openChannel(channelId);
    actions.setModule(moduleFor(type));
  };
  const channelById = (id: string) => sources.channels.find((channel) => channel.id === id);
  const items: PaletteItem[] = NAVIGATION.map(([module, title]) => ({
    id: `nav-${module}`,
    group: 'Navegação',
    title,
    run: () => {
      actions.setModule(module);
    },
  }));

  for (const channel of sources.channels.filter((c) => c.type !== 'channel')) {
    const other = channel.memberIds.find((id) => id !== sources.meId);
    items.push({
      id: `conv-${channel.id}`,
      group: 'Conversas',
      title: channel.name,
      subtitle: channel.lastMessagePreview,
      avatar: channel.type === 'dm' && other ? sources.userById(other) : undefined,
      run: open(channel.id, channel.type),
    });
  }
  for (const channel of sources.channels.filter((c) => c.type === 'channel')) {
    items.push({
      id: `chan-${channel.id}`,
      group: 'Canais',
      title: `#${channel.name}`,
      subtitle: channel.topic,
      run: open(channel.id, channel.type),
    });
  }
  for (const person of sources.users.filter((u) => u.id !== sources.meId && u.id !== BOT_ID)) {
    const dm = sources.channels.find(
      (channel) => channel.type === 'dm' && channel.memberIds.includes(person.id),
    );
    items.push({
      id: `person-${person.id}`,
      group: 'Pessoas',
      title: person.name,
      subtitle: person.role,
      extra: person.email,
      avatar: person,
      run: dm
        ? open(dm.id, 'dm')
        : () => {
            actions.setModule('people');
          },
    });
  }
  const candidate = sources.candidate;
  if (candidate && !sources.users.some((user) => user.id === candidate.id)) {
    items.push({
      id: `found-${candidate.id}`,
      group: 'Pessoas',
      title: candidate.name,
      subtitle: joined(candidate.email, candidate.external ? 'Externo' : undefined),
      avatar: candidate,
      run: () => {
        actions.addAndStartDm(candidate);
      },
    });
  }
  for (const event of sources.agenda) {
    items.push({
      id: `agenda-${event.id}`,
      group: 'Agenda',
      title: event.title,
      subtitle: joined(agendaWhen(event.start), event.location),
      run: () => {
        actions.setModule('meetings');
      },
    });
  }
  for (const hit of sources.hits) {
    items.push({
      id: `hit-${hit.messageId}`,
      group: 'Mensagens',
      title: hit.text,
      subtitle: joined(
        hit.authorName,
        hit.channelType === 'channel' ? `#${hit.channelName}` : hit.channelName,
      ),
      run: open(hit.channelId, hit.channelType),
    });
  }
  for (const file of sources.found.files) {
    const conversation = channelById(file.channelId);
    items.push({
      id: `file-${file.id}`,
      group: 'Arquivos',
      title: file.name,
      subtitle: conversation?.name,
      run: open(file.channelId, conversation?.type),
    });
  }
  for (const task of sources.found.tasks) {
    items.push({
      id: `task-${task.id}`,
      group: 'Tarefas',
      title: task.title,
      subtitle: joined(
        task.status,
        task.dueAt ? new Date(task.dueAt).toLocaleDateString('pt-BR') : undefined,
      ),
      run: () => {
        actions.setModule('tasks');
      },
    });
  }
  return items;
}

export function filterItems(items: readonly PaletteItem[], query: string): PaletteItem[] {
  const wanted = query.trim().toLowerCase();
  if (!wanted) return items.slice(0, EMPTY_QUERY_ITEMS);
  return items
    .filter((item) =>
      [item.title, item.subtitle ?? '', item.extra ?? ''].join(' ').toLowerCase().includes(wanted),
    )
    .slice(0, MAX_ITEMS);
}

/** Items under their group names, groups in order of first appearance. */
export function groupItems(items: readonly PaletteItem[]): [string, PaletteItem[]][] {
  const groups = new Map<string, PaletteItem[]>();
  for (const item of items) groups.set(item.group, [...(groups.get(item.group) ?? []), item]);
  return [...groups];
}
