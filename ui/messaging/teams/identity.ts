export const GLYPHS = ['🚀', '💼', '🎓', '📸', '🎬', '💰', '🛠️', '📣', '🎯', '⭐', '🔥', '💡'];

export const COLORS = [
  '#5b6bff',
  '#ff453a',
  '#ff9f0a',
  '#30d158',
  '#0a84ff',
  '#bf5af2',
  '#ff375f',
  '#64d2ff',
  '#ffd60a',
  '#5e5ce6',
];

/** A team's glyph background: its colour fading to the same at 60 % opacity. */
export function teamGradient(color: string): string {
  return `linear-gradient(135deg, ${color}, ${color}99)`;
}

export function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export function chosenFooter(count: number): string {
  return count > 0 ? `${count} membro(s) + você` : 'Você será o dono';
}
