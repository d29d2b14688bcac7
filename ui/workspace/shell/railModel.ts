import type { Channel, User } from '../../service/records';
import { isModuleAvailable } from '../access';
import { GATED, NAV, type ModuleEntry } from './modules';

export type RailEntry =
  | (ModuleEntry & { kind: 'button'; active: boolean; badge: number })
  | { kind: 'separator'; id: string };

export type Badges = Partial<Record<string, number>>;

const MAX_BADGE = 99;

export function badgeText(count: number): string {
  return count > MAX_BADGE ? `${MAX_BADGE}+` : String(count);
}

/** Modules the user may open and has not hidden; "chat" always. */
export function shownModules(me: User, hiddenModules: readonly string[]): Set<string> {
  const ids = [...NAV.map((entry) => entry.id), ...Object.keys(GATED)];
  return new Set(
    ids.filter((id) => id === 'chat' || (isModuleAvailable(id, me) && !hiddenModules.includes(id))),
  );
}

/** The module on screen: "chat" stands in for a hidden or no longer offered one. */
export function effectiveModule(module: string, shown: Set<string>): string {
  const known = NAV.some((entry) => entry.id === module) || module in GATED;
  return known && !shown.has(module) ? 'chat' : module;
}

export function unreadBadges(channels: readonly Channel[]): Badges {
  const sum = (wanted: (channel: Channel) => boolean) =>
    channels.filter(wanted).reduce((total, channel) => total + channel.unread, 0);
  return {
    chat: sum((channel) => channel.type === 'dm' || channel.type === 'group'),
    teams: sum((channel) => channel.type === 'channel'),
  };
}

/** Rail entries in order: the NAV modules, the queue after "chat", then the gated groups. */
export function railEntries(shown: Set<string>, current: string, badges: Badges): RailEntry[] {
  const button = (entry: ModuleEntry): RailEntry => ({
    ...entry,
    kind: 'button',
    active: entry.id === current,
    badge: badges[entry.id] ?? 0,
  });
  const entries: RailEntry[] = [];
  for (const entry of NAV) {
    if (!shown.has(entry.id)) continue;
    entries.push(button(entry));
    if (entry.id === 'chat' && shown.has('atendimento_formandos')) {
      entries.push(button(GATED.atendimento_formandos));
    }
  }
  if (shown.has('support'))
    entries.push({ kind: 'separator', id: 'sep-support' }, button(GATED.support));
  const planning = ['agenda', 'agenda_estudio', 'formandos'].filter((id) => shown.has(id));
  if (planning.length > 0) {
    entries.push(
      { kind: 'separator', id: 'sep-business' },
      ...planning.map((id) => button(GATED[id])),
    );
  }
  if (shown.has('admin')) entries.push(button(GATED.admin));
  return entries;
}
