import { describe, expect, it } from 'vitest';
import type { Channel, User } from '../service/records';
import { unreadBadges } from '../messaging/unreadBadges';
import { badgeText, effectiveModule, railEntries, shownModules } from './railModel';
import { visibleCount } from './railOverflow';

function user(changes: Partial<User> = {}): User {
  return { id: 'u1', name: 'Ana', presence: 'available', ...changes };
}

const ids = (shown: Set<string>) => railEntries(shown, 'chat', {}).map((entry) => entry.id);

describe('rail entries', () => {
  it('puts the gated modules in their places for an administrator role', () => {
    expect(ids(shownModules(user({ roles: ['Admin'] }), []))).toEqual([
      'activity',
      'chat',
      'atendimento_formandos',
      'teams',
      'calls',
      'meetings',
      'files',
      'people',
      'tasks',
      'whiteboard',
      'office',
      'sep-support',
      'support',
      'sep-business',
      'agenda',
      'agenda_estudio',
      'formandos',
    ]);
  });

  it('adds the administration by e-mail alone, and never hides "chat"', () => {
    const shown = shownModules(user({ email: 'admin@demo.korvel.test' }), ['chat', 'activity']);
    expect(ids(shown)).toEqual([
      'chat',
      'teams',
      'calls',
      'meetings',
      'files',
      'people',
      'tasks',
      'whiteboard',
      'office',
      'admin',
    ]);
  });

  it('shows "chat" in place of a hidden current module without changing the stored one', () => {
    const me = user();
    expect(effectiveModule('whiteboard', shownModules(me, ['whiteboard']))).toBe('chat');
    expect(effectiveModule('whiteboard', shownModules(me, []))).toBe('whiteboard');
    expect(effectiveModule('admin', shownModules(me, []))).toBe('chat');
    expect(effectiveModule('settings-only', shownModules(me, []))).toBe('settings-only');
  });

  it('counts unread per kind of conversation and shows 99+ above 99', () => {
    const channel = (type: Channel['type'], unread: number) => ({ type, unread }) as Channel;
    expect(unreadBadges([channel('dm', 100), channel('group', 50), channel('channel', 4)])).toEqual(
      { chat: 150, teams: 4 },
    );
    expect([99, 100, 150].map(badgeText)).toEqual(['99', '99+', '99+']);
  });
});

describe('rail overflow', () => {
  const entries = railEntries(shownModules(user({ roles: ['admin'] }), []), 'chat', {});
  const bottoms = entries.map((_entry, index) => (index + 1) * 46);

  it.each([
    ['a rail tall enough for all', 46 * entries.length, entries.length],
    ['half a pixel short', 46 * entries.length - 0.4, entries.length],
    ['room for five after "Mais"', 46 * 6 + 4, 5],
    ['a rail shorter than one button', 20, 1],
  ])('keeps every fitting entry with %s', (_label, height, count) => {
    expect(visibleCount(entries, bottoms, height, 46)).toBe(count);
  });

  it('never ends the visible part with a separator', () => {
    const separatorAt = entries.findIndex((entry) => entry.kind === 'separator');
    const height = bottoms[separatorAt] + 46 + 4;
    expect(entries[visibleCount(entries, bottoms, height, 46) - 1].kind).toBe('button');
    expect(visibleCount(entries, bottoms, height, 46)).toBe(separatorAt);
  });
});
