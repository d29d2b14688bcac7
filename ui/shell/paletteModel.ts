import type { GlobalSearchResult } from '../service/facade/messages';
import type { AgendaEvent, Channel, MessageHit, Team, User } from '../service/records';
import { plainText } from '../messaging/render/textSegments';
import { containsFolded } from '../kit/textMatch';
import { MODULES } from '../modules';
import { inRailOrder, type PaletteEntry } from '../workspace/moduleManifest';

export interface PaletteItem {
  id: string;
  group: string;
  title: string;
  subtitle?: string;
  /** Matched by the filter but not shown. */
  extra?: string;
  /** Found by the service's own search (which reads more than the title): never filtered out. */
  found?: boolean;
  /** What the filter reads, when not the title, subtitle and extra together. */
  searchText?: string;
  avatar?: User;
  run: () => void;
}

export interface PaletteActions {
  setModule: (module: string) => void;
  openChannel: (channelId: string) => void;
  openMessage: (channelId: string, messageId: string) => void;
  showPerson: (userId: string) => void;
  addAndStartDm: (person: User) => void;
  showItem: (module: string, id: string) => void;
}

/** The items one module offered the palette. */
export interface ModuleEntries {
  module: string;
  group: string;
  entries: readonly PaletteEntry[];
}

export interface PaletteSources {
  meId: string;
  channels: readonly Channel[];
  teams: readonly Team[];
  users: readonly User[];
  userById: (id: string) => User | undefined;
  agenda: readonly AgendaEvent[];
  hits: readonly MessageHit[];
  found: GlobalSearchResult;
  candidate: User | undefined;
  moduleEntries: readonly ModuleEntries[];
}

/** "Ir para …" entries, from the modules that offer one, in rail order. */
const NAVIGATION: readonly [string, string][] = inRailOrder(MODULES).flatMap((module) =>
  module.palette ? [[module.id, module.palette.title] as [string, string]] : [],
);

const BOT_ID = 'u-bot';
const EMPTY_QUERY_ITEMS = 8;
const MAX_ITEMS = 40;

const joined = (...parts: (string | undefined)[]) => parts.filter(Boolean).join(' · ');

const moduleFor = (type: string | undefined) => (type === 'channel' ? 'teams' : 'chat');

function dayAndTime(instant: number): string {
  return new Date(instant).toLocaleString('pt-BR', {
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
      subtitle: plainText(channel.lastMessagePreview),
      avatar: channel.type === 'dm' && other ? sources.userById(other) : undefined,
      run: open(channel.id, channel.type),
    });
  }
  // Teams name their channels alike (each starts with "geral"): the team tells them apart.
  const teamOf = (channelId: string) =>
    sources.teams.find((team) => team.channelIds.includes(channelId))?.name;
  for (const channel of sources.channels.filter((c) => c.type === 'channel')) {
    items.push({
      id: `chan-${channel.id}`,
      group: 'Canais',
      title: `#${channel.name}`,
      subtitle: joined(teamOf(channel.id), channel.topic),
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
            actions.showPerson(person.id);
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
      subtitle: joined(dayAndTime(event.start), event.location),
      run: () => {
        actions.setModule('meetings');
      },
    });
  }
  for (const { module, group, entries } of sources.moduleEntries) {
    for (const entry of entries) {
      items.push({
        id: `${module}-${entry.id}`,
        group,
        title: entry.title,
        subtitle: entry.subtitle,
        searchText: entry.title,
        run: () => {
          actions.showItem(module, entry.id);
        },
      });
    }
  }
  for (const hit of sources.hits) {
    items.push({
      id: `hit-${hit.messageId}`,
      group: 'Mensagens',
      title: plainText(hit.text),
      subtitle: joined(
        hit.authorName,
        hit.channelType === 'channel' ? `#${hit.channelName}` : hit.channelName,
        dayAndTime(hit.ts),
      ),
      found: true,
      run: () => {
        actions.openMessage(hit.channelId, hit.messageId);
        actions.setModule(moduleFor(hit.channelType));
      },
    });
  }
  for (const file of sources.found.files) {
    const conversation = channelById(file.channelId);
    items.push({
      id: `file-${file.id}`,
      group: 'Arquivos',
      title: file.name,
      subtitle: conversation?.name,
      found: true,
      run: open(file.channelId, conversation?.type),
    });
  }
  for (const task of sources.found.tasks) {
    items.push({
      id: `tasks-${task.id}`,
      group: 'Tarefas',
      title: task.title,
      subtitle: joined(
        task.status,
        task.dueAt ? new Date(task.dueAt).toLocaleDateString('pt-BR') : undefined,
      ),
      found: true,
      run: () => {
        actions.showItem('tasks', task.id);
      },
    });
  }
  // What the service found stands for the same item offered by its module.
  const foundIds = new Set(items.filter((item) => item.found).map((item) => item.id));
  return items.filter((item) => item.found || !foundIds.has(item.id));
}

/**
 * With a query, the items whose texts hold it (case and accents aside), at most 40, but every
 * item the service found: those come after the local groups and are never cut.
 */
export function filterItems(items: readonly PaletteItem[], query: string): PaletteItem[] {
  const wanted = query.trim();
  if (!wanted) return items.slice(0, EMPTY_QUERY_ITEMS);
  const found = items.filter((item) => item.found);
  const local = items.filter(
    (item) =>
      !item.found &&
      containsFolded(
        item.searchText ?? [item.title, item.subtitle ?? '', item.extra ?? ''].join(' '),
        wanted,
      ),
  );
  return [...local.slice(0, Math.max(0, MAX_ITEMS - found.length)), ...found];
}

/** Items under their group names, groups in order of first appearance. */
export function groupItems(items: readonly PaletteItem[]): [string, PaletteItem[]][] {
  const groups = new Map<string, PaletteItem[]>();
  for (const item of items) groups.set(item.group, [...(groups.get(item.group) ?? []), item]);
  return [...groups];
}
