import type { User } from '../service/records';
import { containsFolded } from './textMatch';

export const BOT_ID = 'u-bot';

export type PersonField = 'name' | 'role' | 'department' | 'email';

/** People other than the bot whose given fields contain the query (any case or accent), by name. */
export function matchPeople(
  people: readonly User[],
  query: string,
  fields: readonly PersonField[],
): User[] {
  return people
    .filter((person) => person.id !== BOT_ID)
    .filter((person) => fields.some((field) => containsFolded(person[field], query)))
    .sort((a, b) => a.name.localeCompare(b.name));
}

/** The current user first when they are among the matches. */
export function selfFirst(matches: readonly User[], meId: string): User[] {
  const me = matches.find((person) => person.id === meId);
  return me ? [me, ...matches.filter((person) => person.id !== meId)] : [...matches];
}

export function firstName(name: string): string {
  return name.split(' ')[0] ?? name;
}
