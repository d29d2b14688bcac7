import { apiPost } from '../http';

/** POST whose answer the caller does not use. */
export async function postNothing(path: string, body?: unknown): Promise<void> {
  await apiPost(path, body);
}

/** POST that answers the `id` of what it created. */
export async function postForId(path: string, body: unknown): Promise<string> {
  return (await apiPost<{ id: string }>(path, body)).id;
}
