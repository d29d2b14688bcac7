import type { Message } from '../service/records';
import { notify } from './notifications';
import { notifyEnv } from './notifyEnv';
import { DEFAULT_MEETING_SOUND, DEFAULT_MESSAGE_SOUND, playNotificationSound } from './sounds';

const PREVIEW_LENGTH = 140;

/** A message's text as plain preview: no emphasis markers, one blank between words, 140 characters at most. */
export function stripMd(text: string): string {
  return text
    .replace(/[*_`~]/g, '')
    .replace(/\s+/g, ' ')
    .trim()
    .slice(0, PREVIEW_LENGTH);
}

// Whether this window has the user's attention: its focus, and its document's visibility when that changes.
let windowFocused = typeof document === 'undefined' || document.visibilityState === 'visible';
if (typeof window !== 'undefined') {
  window.addEventListener('focus', () => (windowFocused = true));
  window.addEventListener('blur', () => (windowFocused = false));
  document.addEventListener('visibilitychange', () => {
    windowFocused = document.visibilityState === 'visible';
  });
}

function playConfigured(chosen: string | undefined, fallback: string): void {
  const config = notifyEnv().config;
  if (!config?.soundEnabled) return;
  playNotificationSound(chosen || fallback);
}

export function playMessageSound(): void {
  playConfigured(notifyEnv().config?.messageSound, DEFAULT_MESSAGE_SOUND);
}

/** For meeting reminders. */
export function playMeetingSound(): void {
  playConfigured(notifyEnv().config?.meetingSound, DEFAULT_MEETING_SOUND);
}

function alertBody(message: Message): string {
  if (!notifyEnv().config?.notificationPreview) return 'Nova mensagem';
  const readable = notifyEnv().readableText(message.text).trim();
  return readable ? stripMd(readable) : 'Enviou um anexo';
}

/**
 * A new message's sound and desktop notification, unless it is the user's own, its conversation is muted, or it
 * is the conversation on screen in a window that has the user's attention.
 */
export function handleIncomingMessage(message: Message | null | undefined): void {
  const env = notifyEnv();
  if (!message?.channelId || message.authorId === env.meId) return;
  const channel = env.channelById(message.channelId);
  if (channel?.muted) return;
  if (windowFocused && env.activeChannelId === message.channelId) return;

  playMessageSound();
  const author = env.userName(message.authorId);
  const title =
    channel && channel.type !== 'dm' ? `${author} · ${channel.name || 'Conversa'}` : author;
  const channelId = message.channelId;
  void notify(title, alertBody(message), {
    tag: `ch-${channelId}`,
    onClick: () => {
      notifyEnv().onOpenChannel(channelId);
    },
  });
}
