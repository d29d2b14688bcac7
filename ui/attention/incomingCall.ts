import { desktopHost } from '../desktop/host';
import { openCallWindow } from '../desktop/secondaryWindows';
import { isMainWindow } from '../desktop/windowControl';
import type { CallEvent, CallRing } from '../service/liveEvents';
import { callAccept, callDecline, setCallHandlers } from '../service/realtime';
import { notify } from './notifications';
import { notifyEnv } from './notifyEnv';
import { startRingtone, stopRingtone } from './sounds';
import { closeMeetingToast, listenToastAction, openMeetingToast } from './toasts';

/** The user's answer to a ring, from its toast, for whoever runs the call. */
export interface CallAnswer {
  action: 'accept' | 'decline';
  ring: CallRing;
}

let pending: CallRing | null = null;
const answerListeners = new Set<(answer: CallAnswer) => void>();

/** Hears the answers given on call toasts in this window; answers the function that stops. */
export function onCallAnswer(listener: (answer: CallAnswer) => void): () => void {
  answerListeners.add(listener);
  return () => {
    answerListeners.delete(listener);
  };
}

export function pendingRing(): CallRing | null {
  return pending;
}

const callKind = (ring: CallRing) => (ring.type === 'video' ? 'vídeo' : 'áudio');

/** A ring from someone else: the ringtone, and in the host's main window a notification and a toast. */
export function ringArrived(ring: CallRing): void {
  const env = notifyEnv();
  if (!ring.channelId || ring.fromUserId === env.meId) return;
  pending = ring;
  if (env.config?.soundEnabled) startRingtone(env.config.callSound);
  if (!desktopHost() || !isMainWindow()) return;
  const known = env.userName(ring.fromUserId);
  const name = known === 'Alguém' && ring.fromName ? ring.fromName : known;
  void notify(`Ligação de ${name}`, `Chamada de ${callKind(ring)} recebida`, {
    tag: `call-${ring.channelId}`,
  });
  void openMeetingToast({
    kind: 'call',
    id: ring.channelId,
    title: name,
    callType: ring.type,
    avatar: env.userAvatar(ring.fromUserId),
    theme: env.config?.theme,
    accent: env.config?.accent,
  });
}

export function ringCancelled(event: CallEvent): void {
  if (!pending || pending.channelId !== event.channelId) return;
  stopRingtone();
  void closeMeetingToast('call', event.channelId);
  pending = null;
}

function answered(action: CallAnswer['action'], ring: CallRing): void {
  for (const listener of answerListeners) listener({ action, ring });
}

/**
 * Takes the pending ring: the caller is told, and the call window opens when the ring named a room. An answer
 * given on the toast leaves it to close itself.
 */
export function acceptRing(fromToast = false): void {
  const ring = pending;
  if (!ring) return;
  pending = null;
  stopRingtone();
  if (!fromToast) void closeMeetingToast('call', ring.channelId);
  callAccept(ring.channelId, ring.fromUserId);
  answered('accept', ring);
  if (!ring.codigo || !ring.base) return;
  void openCallWindow({
    ch: ring.channelId,
    codigo: ring.codigo,
    base: ring.base,
    type: ring.type,
    role: 'callee',
    title: notifyEnv().channelById(ring.channelId)?.name || ring.fromName,
  });
}

export function declineRing(fromToast = false): void {
  const ring = pending;
  pending = null;
  stopRingtone();
  if (!ring) return;
  callDecline(ring.channelId, ring.fromUserId);
  if (!fromToast) void closeMeetingToast('call', ring.channelId);
  answered('decline', ring);
}

/** Rings reach this window; the call toasts' buttons act in the main window, on the pending ring. */
export function installIncomingCalls(): void {
  setCallHandlers({ onRing: ringArrived, onCancelled: ringCancelled });
  listenToastAction((toast) => {
    if (toast.kind !== 'call' || !isMainWindow()) return;
    if (toast.action === 'accept') acceptRing(true);
    else declineRing(true);
  });
}
