import type { Channel, Preferences } from '../../service/records';
import { containsFolded } from '../../kit/textMatch';

export interface ListGroup {
  key: string;
  label: string;
  channels: Channel[];
  /** "Recentes" keeps its header even when empty. */
  alwaysShown: boolean;
}

export interface ConversationListView {
  /** Every candidate in list order, hidden ones included (what a reorder stores). */
  candidates: Channel[];
  groups: ListGroup[];
  hiddenCount: number;
}

/** Direct conversations and groups whose name holds the search text, in the user's order. */
export function candidatesOf(
  channels: readonly Channel[],
  search: string,
  order: readonly string[],
): Channel[] {
  const position = new Map(order.map((id, index) => [id, index]));
  return channels
    .filter((channel) => channel.type !== 'channel' && containsFolded(channel.name, search))
    .sort((a, b) => {
      const pa = position.get(a.id);
      const pb = position.get(b.id);
      if (pa !== undefined && pb !== undefined) return pa - pb;
      if (pa !== undefined) return -1;
      if (pb !== undefined) return 1;
      return b.lastActivity - a.lastActivity;
    });
}

const isHiddenIn = (prefs: Preferences) => (channel: Channel) =>
  prefs.hidden.includes(channel.id) && channel.unread === 0;

/** Favourites, the user's sections, then the rest; hidden conversations left out unless shown. */
export function conversationListView(
  channels: readonly Channel[],
  prefs: Preferences,
  search: string,
  showHidden: boolean,
): ConversationListView {
  const candidates = candidatesOf(channels, search, prefs.order);
  const hidden = isHiddenIn(prefs);
  const visible = showHidden ? candidates : candidates.filter((channel) => !hidden(channel));
  const sectionIds = new Set(prefs.sections.map((section) => section.id));
  const sectionOf = (channel: Channel): string | undefined => prefs.assignments[channel.id];
  const groups: ListGroup[] = [
    {
      key: 'fav',
      label: 'Favoritos',
      channels: visible.filter((channel) => channel.pinned),
      alwaysShown: false,
    },
    ...prefs.sections.map((section) => ({
      key: section.id,
      label: section.name,
      channels: visible.filter((channel) => !channel.pinned && sectionOf(channel) === section.id),
      alwaysShown: false,
    })),
    {
      key: 'recent',
      label: 'Recentes',
      // An assignment to a section that is gone counts as none.
      channels: visible.filter((channel) => {
        const section = sectionOf(channel);
        return !channel.pinned && (section === undefined || !sectionIds.has(section));
      }),
      alwaysShown: candidates.length > 0,
    },
  ];
  return {
    candidates,
    groups: groups.filter((group) => group.alwaysShown || group.channels.length > 0),
    hiddenCount: candidates.filter(hidden).length,
  };
}

/** The candidates' ids with `dragged` moved next to `target`: after it going down, before it going up. */
export function reorderedIds(
  candidates: readonly Channel[],
  dragged: string,
  target: string,
): string[] | null {
  const ids = candidates.map((channel) => channel.id);
  const from = ids.indexOf(dragged);
  const to = ids.indexOf(target);
  if (from < 0 || to < 0 || from === to) return null;
  const rest = ids.filter((id) => id !== dragged);
  const at = rest.indexOf(target) + (from < to ? 1 : 0);
  rest.splice(at, 0, dragged);
  return rest;
}

export function hiddenToggleText(count: number, showing: boolean): string {
  if (showing) return 'Esconder ocultas';
  return count === 1 ? `Mostrar ${count} oculta` : `Mostrar ${count} ocultas`;
}

/** "@n" for mentions, else the unread count, else nothing. */
export function badgeText(channel: Channel): string | null {
  if (channel.mentions > 0) return `@${channel.mentions}`;
  if (channel.unread > 0) return String(channel.unread);
  return null;
}
