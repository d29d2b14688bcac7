import { playMeetingSound } from '../attention/messageAlerts';
import { notifyEnv } from '../attention/notifyEnv';
import { closeMeetingToast, listenToastAction, openMeetingToast } from '../attention/toasts';
import { desktopHost } from '../desktop/host';
import { openCallWindow } from '../desktop/secondaryWindows';
import { isMainWindow } from '../desktop/windowControl';
import { client } from '../service/client';
import type { AgendaEvent } from '../service/records';
import { onAgendaReminders } from './reminders';

/** A meeting is offered from this long before its start until its end. */
export const REMIND_BEFORE_MS = 900000;
/** The length assumed for a meeting without an end. */
export const ONGOING_MS = 1800000;
const TICK_MS = 1000;

export const isReminderable = (event: AgendaEvent): boolean =>
  !event.allDay && event.myRsvp !== 'declined' && typeof event.start === 'number';

/** The earliest meeting not dismissed that is about to start or going on at `now`. */
export function currentMeeting(
  events: readonly AgendaEvent[],
  dismissed: ReadonlySet<string>,
  now: number,
): AgendaEvent | null {
  let current: AgendaEvent | null = null;
  for (const event of events) {
    const end = event.end ?? event.start + ONGOING_MS;
    if (dismissed.has(event.id) || now < event.start - REMIND_BEFORE_MS || now >= end) continue;
    if (!current || event.start < current.start) current = event;
  }
  return current;
}

/** Opens the meeting's room in a call window (an open one is focused). */
export async function joinAgendaMeeting(event: AgendaEvent): Promise<void> {
  const key = `agenda-${event.agendaId}`;
  const room = await client.meetRoom(key, event.title);
  await openCallWindow({
    ch: key,
    codigo: room.codigo,
    base: room.base,
    type: 'video',
    role: 'meeting',
    title: event.title,
  });
}

let upcoming: AgendaEvent[] = [];
const dismissed = new Set<string>();
let current: AgendaEvent | null = null;
let ticking: ReturnType<typeof setInterval> | null = null;
const listeners = new Set<() => void>();

export function shownReminder(): AgendaEvent | null {
  return current;
}

/** Hears every change of the meeting on offer; answers the function that stops. */
export function onShownReminder(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

// In the host's main window the meeting on offer is a toast, raised with the meeting sound.
function show(next: AgendaEvent | null): void {
  const previous = current;
  current = next;
  if (previous?.id === next?.id) return;
  if (desktopHost() && isMainWindow()) {
    if (previous) void closeMeetingToast('reminder', previous.id);
    if (next) {
      const config = notifyEnv().config;
      void openMeetingToast({
        kind: 'reminder',
        id: next.id,
        title: next.title,
        start: next.start,
        theme: config?.theme,
        accent: config?.accent,
      });
      playMeetingSound();
    }
  }
  for (const listener of listeners) listener();
}

function evaluate(): void {
  show(currentMeeting(upcoming, dismissed, Date.now()));
}

export function dismissReminder(id: string): void {
  dismissed.add(id);
  evaluate();
}

/** Takes the agenda handed over by the poll; an empty hand-over (sign-out) also forgets dismissals. */
export function setUpcomingMeetings(events: readonly AgendaEvent[]): void {
  upcoming = events.filter(isReminderable);
  if (events.length === 0) dismissed.clear();
  if (upcoming.length > 0 && !ticking) ticking = setInterval(evaluate, TICK_MS);
  if (upcoming.length === 0 && ticking) {
    clearInterval(ticking);
    ticking = null;
  }
  evaluate();
}

/** Joining from a reminder: the meeting still listed, then the reminder goes. */
export function joinReminder(id: string): Promise<void> {
  const event = upcoming.find((listed) => listed.id === id);
  dismissReminder(id);
  return event ? joinAgendaMeeting(event) : Promise.resolve();
}

export function installMeetingReminders(): void {
  onAgendaReminders(setUpcomingMeetings);
  listenToastAction((toast) => {
    if (toast.kind !== 'reminder' || !isMainWindow()) return;
    if (toast.action === 'join') {
      joinReminder(toast.id).catch(() => undefined);
      void closeMeetingToast('reminder', toast.id);
    } else {
      dismissReminder(toast.id);
    }
  });
}
