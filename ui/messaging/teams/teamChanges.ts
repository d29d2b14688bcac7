import { client } from '../../service/client';

/** A team's owner renaming, re-colouring or deleting it. */
export const teamChanges = {
  update: (teamId: string, changes: Parameters<typeof client.updateTeam>[1]) =>
    client.updateTeam(teamId, changes),
  remove: (teamId: string) => client.deleteTeam(teamId),
};
