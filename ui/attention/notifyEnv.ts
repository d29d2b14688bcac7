import type { AppConfig } from '../desktop/config';
import type { Channel } from '../service/records';

/** What the alert layer knows of the window's workspace, handed over by the workspace store. */
export interface NotifyEnv {
  meId: string;
  activeChannelId: string | null;
  config: AppConfig | null;
  channelById: (id: string) => Channel | undefined;
  userName: (id: string) => string;
  userAvatar: (id: string) => string | undefined;
  onOpenChannel: (channelId: string) => void;
  /** A message's text with its animated-emoji tokens made readable (the emoji catalogue sits above this layer). */
  readableText: (text: string) => string;
}

const env: NotifyEnv = {
  meId: '',
  activeChannelId: null,
  config: null,
  channelById: () => undefined,
  userName: () => 'Alguém',
  userAvatar: () => undefined,
  onOpenChannel: () => undefined,
  readableText: (text) => text,
};

export function setNotifyEnv(changes: Partial<NotifyEnv>): void {
  Object.assign(env, changes);
}

export function notifyEnv(): Readonly<NotifyEnv> {
  return env;
}
