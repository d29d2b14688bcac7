import { client } from '../../service/client';

type MessageListener = Parameters<typeof client.onMessage>[0];

/** Live events the conversation views follow; each registration answers its undo. */
export const onMessageArrived = (listener: MessageListener): (() => void) =>
  client.onMessage(listener);

/** The connection came back: what was sent meanwhile was not pushed. */
export const onReconnected = (listener: () => void): (() => void) => client.onReconnected(listener);
