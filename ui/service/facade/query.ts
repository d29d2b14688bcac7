export type QueryValue = string | number | undefined;

/**
 * Appends the given members as a query, leaving out absent ones; with none left the path stays bare
 * (no "?"). Values are escaped unless `escape` is false.
 */
export function withQuery(path: string, query: Record<string, QueryValue>, escape = true): string {
  const parts = Object.entries(query)
    .filter((entry): entry is [string, string | number] => entry[1] !== undefined)
    .map(([key, value]) => `${key}=${escape ? encodeURIComponent(value) : String(value)}`);
  return parts.length > 0 ? `${path}?${parts.join('&')}` : path;
}
