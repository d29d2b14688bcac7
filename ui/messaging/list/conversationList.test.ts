import { describe, expect, it } from 'vitest';
import type { Preferences } from '../../service/records';
import { channelRecord } from '../../testing/records';
import {
  badgeText,
  conversationListView,
  hiddenToggleText,
  reorderedIds,
} from './conversationList';

const PREFS: Preferences = {
  sections: [{ id: 's1', name: 'Projetos' }],
  assignments: { g1: 's1', d3: 'gone' },
  hidden: ['d2', 'd4'],
  notifyAvailable: [],
  order: ['d3', 'd1'],
  hiddenModules: [],
};

const CHANNELS = [
  channelRecord('d1', { name: 'Bruno', lastActivity: 5 }),
  channelRecord('d2', { name: 'Camila', lastActivity: 9, unread: 0 }),
  channelRecord('d4', { name: 'Diego', lastActivity: 8, unread: 2 }),
  channelRecord('d3', { name: 'Juliana', lastActivity: 1 }),
  channelRecord('g1', { type: 'group', name: 'Baile', lastActivity: 3 }),
  channelRecord('f1', { name: 'Fernanda', pinned: true, lastActivity: 2 }),
  channelRecord('c1', { type: 'channel', name: 'geral', lastActivity: 99 }),
];

const shape = (view: ReturnType<typeof conversationListView>) =>
  view.groups.map((group) => [group.label, group.channels.map((c) => c.id)]);

describe('conversationListView', () => {
  it('orders by the stored order, then by recency; groups favourites, sections and the rest', () => {
    const view = conversationListView(CHANNELS, PREFS, '', false);
    expect(view.candidates.map((c) => c.id)).toEqual(['d3', 'd1', 'd2', 'd4', 'g1', 'f1']);
    expect(shape(view)).toEqual([
      ['Favoritos', ['f1']],
      ['Projetos', ['g1']],
      ['Recentes', ['d3', 'd1', 'd4']],
    ]);
    expect(view.hiddenCount).toBe(1);
  });

  it('lists a hidden conversation while it has unread messages, and all of them when shown', () => {
    const read = CHANNELS.map((c) => (c.id === 'd4' ? { ...c, unread: 0 } : c));
    expect(conversationListView(read, PREFS, '', false).hiddenCount).toBe(2);
    expect(shape(conversationListView(read, PREFS, '', true)).at(-1)).toEqual([
      'Recentes',
      ['d3', 'd1', 'd2', 'd4'],
    ]);
  });

  it('filters by name without trimming and keeps the empty "Recentes" header', () => {
    expect(
      conversationListView(CHANNELS, PREFS, 'ferna', false).candidates.map((c) => c.id),
    ).toEqual(['f1']);
    expect(shape(conversationListView(CHANNELS, PREFS, 'ferna', false))).toEqual([
      ['Favoritos', ['f1']],
      ['Recentes', []],
    ]);
    expect(conversationListView(CHANNELS, PREFS, ' bruno', false).groups).toEqual([]);
  });
});

describe('reorderedIds', () => {
  const candidates = conversationListView(CHANNELS, PREFS, '', false).candidates;
  it.each([
    ['downwards goes after the target', 'd3', 'd2', ['d1', 'd2', 'd3', 'd4', 'g1', 'f1']],
    ['upwards goes before the target', 'g1', 'd1', ['d3', 'g1', 'd1', 'd2', 'd4', 'f1']],
  ])('%s', (_case, dragged, target, expected) => {
    expect(reorderedIds(candidates, dragged, target)).toEqual(expected);
  });

  it('a drop on itself changes nothing', () => {
    expect(reorderedIds(candidates, 'd1', 'd1')).toBeNull();
  });
});

describe('texts', () => {
  it.each([
    [1, false, 'Mostrar 1 oculta'],
    [3, false, 'Mostrar 3 ocultas'],
    [3, true, 'Esconder ocultas'],
  ])('%i hidden, showing %s', (count, showing, text) => {
    expect(hiddenToggleText(count, showing)).toBe(text);
  });

  it('mentions win over unread counts', () => {
    expect(badgeText(channelRecord('a', { unread: 4, mentions: 2 }))).toBe('@2');
    expect(badgeText(channelRecord('a', { unread: 4 }))).toBe('4');
    expect(badgeText(channelRecord('a'))).toBeNull();
  });
});
