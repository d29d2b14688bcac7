import { client } from '../../service/client';

/** A team's owner renaming, re-colouring or deleting it. */
export const teamChanges = {
  update: (teamId: string, changes: Parameters<typeof client.updateTeam>[1]) =>
    client.updateTeam(teamId, changes),
  remove: (teamId: string) => client.deleteTeam(teamId),
};

/** A channel's manager changing or deleting it. */
export const channelChanges = {
  update: (channelId: string, changes: Parameters<typeof client.updateChannel>[1]) =>
    client.updateChannel(channelId, changes),
  remove: (channelId: string) => client.deleteChannel(channelId),
};
