import { client } from '../../service/client';

/** Sends a copy of a message to one person's direct conversation, which is opened if there is none. */
export async function forwardToPerson(userId: string, messageId: string): Promise<void> {
  const channelId = await client.createDm(userId);
  await client.forwardMessage(channelId, messageId);
}
