/** A meeting's countdown as reminders show it: live from its start, whole minutes rounded up before. */
export function reminderCountdown(start: number, now: number): { live: boolean; text: string } {
  const left = start - now;
  if (left <= 0) return { live: true, text: 'Acontecendo agora' };
  const minutes = Math.ceil(left / 60000);
  return {
    live: false,
    text: minutes <= 1 ? 'Começa em menos de 1 min' : `Começa em ${minutes} min`,
  };
}
