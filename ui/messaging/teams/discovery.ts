import { client } from '../../service/client';

/** What one may join: the public teams one is not in, and a team's channels one is not in. */
export const discovery = {
  teams: () => client.discoverTeams(),
  channelsOf: (teamId: string) => client.discoverChannels(teamId),
};
