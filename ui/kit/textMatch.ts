const COMBINING_MARKS = /\p{M}/gu;

/**
 * The form every search on the client compares: lower case, accents and other combining marks
 * removed, so "acao" finds "Ação" and "PATRICIA" finds "Patrícia" — as the service's search does.
 */
export function foldText(text: string): string {
  return text.normalize('NFD').replace(COMBINING_MARKS, '').toLocaleLowerCase('pt-BR');
}

/** Whether `text` holds `query`, both folded; an empty query is held by every text. */
export function containsFolded(text: string | undefined, query: string): boolean {
  return foldText(text ?? '').includes(foldText(query));
}
