const DAY_MS = 86400000;

const two = (value: number) => String(value).padStart(2, '0');

export function capitalize(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** Hour and minute of an instant, local time ("09:05"). */
export function time(instant: number): string {
  const date = new Date(instant);
  return `${two(date.getHours())}:${two(date.getMinutes())}`;
}

function localMidnight(instant: number): number {
  const date = new Date(instant);
  date.setHours(0, 0, 0, 0);
  return date.getTime();
}

/** "Hoje", "Ontem" or the long weekday and date of an instant's local day. */
export function dayLabel(instant: number, now = Date.now()): string {
  const day = localMidnight(instant);
  const today = localMidnight(now);
  if (day === today) return 'Hoje';
  if (today - day === DAY_MS) return 'Ontem';
  return capitalize(
    new Date(instant).toLocaleDateString('pt-BR', {
      weekday: 'long',
      day: '2-digit',
      month: 'long',
    }),
  );
}

/** How long ago an instant was, in the short forms of the conversation list. */
export function relative(instant: number, now = Date.now()): string {
  const elapsed = now - instant;
  if (elapsed < 60000) return 'agora';
  if (elapsed < 3600000) return `${Math.floor(elapsed / 60000)} min`;
  if (elapsed < DAY_MS) return `${Math.floor(elapsed / 3600000)} h`;
  if (elapsed < 2 * DAY_MS) return 'ontem';
  const date = new Date(instant);
  if (elapsed < 7 * DAY_MS) {
    return date.toLocaleDateString('pt-BR', { weekday: 'long' }).replace(/-feira$/, '');
  }
  return date.toLocaleDateString('pt-BR', { day: '2-digit', month: 'short' });
}

/** The local "year-month-dayThours:minutes" text of a date-time field. */
export function toLocalInput(instant: number): string {
  const d = new Date(instant);
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}`;
}
