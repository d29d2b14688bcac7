import { client } from '../../service/client';

/** Hands a message to the service to be sent at `when`, naming its mentions if any. */
export function scheduleMessage(
  channelId: string,
  text: string,
  when: number,
  mentionIds: readonly string[],
): Promise<unknown> {
  return client.createScheduledMessage(
    channelId,
    text,
    when,
    mentionIds.length > 0 ? [...mentionIds] : undefined,
  );
}
