const DIRECTION_CONTROLS = /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/u;

/**
 * Text someone else wrote, made safe to set inside a sentence of ours: when it carries direction controls, it
 * is wrapped in an isolate, so they cannot reorder the words around it ("… está digitando…").
 */
export function isolated(text: string): string {
  return DIRECTION_CONTROLS.test(text) ? `\u2068${text}\u2069` : text;
}
