import { useEffect, useState } from 'react';

export const TAGLINES = [
  'Converse, ligue e resolva no mesmo lugar.',
  'Sua equipe inteira em uma janela.',
  'Reuniões, arquivos e tarefas conectados.',
] as const;

export const TAGLINE_INTERVAL_MS = 3800;

export function useRotatingTagline(): string {
  const [index, setIndex] = useState(0);
  useEffect(() => {
    const timer = window.setInterval(
      () => setIndex((current) => (current + 1) % TAGLINES.length),
      TAGLINE_INTERVAL_MS,
    );
    return () => window.clearInterval(timer);
  }, []);
  return TAGLINES[index];
}
