import type { AgendaEvent } from '../service/records';
import { client } from '../service/client';

export const REMINDER_POLL_MS = 300000;
export const REMINDER_HORIZON_MS = 12 * 60 * 60 * 1000;

type ReminderScheduler = (events: AgendaEvent[]) => void;

const schedulers = new Set<ReminderScheduler>();

/** The meeting-reminder scheduler registers here; an empty list cancels what it scheduled. */
export function onAgendaReminders(scheduler: ReminderScheduler): () => void {
  schedulers.add(scheduler);
  return () => {
    schedulers.delete(scheduler);
  };
}

function handOver(events: AgendaEvent[]): void {
  for (const scheduler of schedulers) scheduler(events);
}

export function cancelAgendaReminders(): void {
  handOver([]);
}

/** Polls the next twelve hours of the agenda now and every five minutes. */
export function startReminderPoll(): () => void {
  let running = true;
  const poll = async () => {
    const now = Date.now();
    try {
      const { events } = await client.listAgenda(now, now + REMINDER_HORIZON_MS);
      if (running) handOver(events);
    } catch {
      // The previous reminders stay scheduled.
    }
  };
  void poll();
  const timer = setInterval(() => void poll(), REMINDER_POLL_MS);
  return () => {
    running = false;
    clearInterval(timer);
  };
}
