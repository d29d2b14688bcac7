import { describe, expect, it } from 'vitest';
import type { Team } from '../../service/records';
import { channelRecord } from '../../testing/records';
import { channelsOfTeam, channelToOpen } from './teamsModel';

const TEAM: Team = {
  id: 't1',
  name: 'Eventos',
  color: '#5b6bff',
  glyph: '🎓',
  channelIds: ['c2', 'gone', 'c1'],
  memberIds: [],
};
const CHANNELS = [
  channelRecord('c1', { type: 'channel' }),
  channelRecord('c2', { type: 'channel' }),
  channelRecord('d1'),
];

describe('teams', () => {
  it('lists a team channels in its order and skips those missing from the list', () => {
    expect(channelsOfTeam(TEAM, CHANNELS).map((c) => c.id)).toEqual(['c2', 'c1']);
  });

  it.each<[string, string | null, Team[], string | null]>([
    ['a direct conversation open switches to the first channel', 'd1', [TEAM], 'c2'],
    ['nothing open switches too', null, [TEAM], 'c2'],
    ['a channel open stays', 'c1', [TEAM], null],
    ['no teams stays on the empty view', 'd1', [], null],
    ['a first team without channels stays', null, [{ ...TEAM, channelIds: ['gone'] }], null],
  ])('%s', (_case, active, teams, expected) => {
    expect(channelToOpen(teams, CHANNELS, active)).toBe(expected);
  });
});
