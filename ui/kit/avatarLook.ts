export const GRADIENTS: readonly (readonly [string, string])[] = [
  ['#5b6bff', '#9b6bff'],
  ['#ff6b9d', '#ff8f5b'],
  ['#30d158', '#0a84ff'],
  ['#ff9f0a', '#ff453a'],
  ['#0a84ff', '#5b6bff'],
  ['#bf5af2', '#ff6b9d'],
  ['#64d2ff', '#5b6bff'],
];

/** A picture address worth loading: http(s) or data, never the texts "null" or "undefined". */
export function validSrc(address: string | undefined): string | undefined {
  const text = address?.trim() ?? '';
  if (text === '' || text === 'null' || text === 'undefined') return undefined;
  return /^(https?|data):/i.test(text) ? text : undefined;
}

/** The same person always gets the same gradient (h × 31 + c over UTF-16 units, signed 32-bit). */
export function gradientFor(key: string): readonly [string, string] {
  let hash = 0;
  for (let i = 0; i < key.length; i += 1) hash = (Math.imul(hash, 31) + key.charCodeAt(i)) | 0;
  return GRADIENTS[Math.abs(hash) % GRADIENTS.length];
}

export function presenceDotSize(size: number): number {
  return Math.max(9, Math.round(0.26 * size));
}
