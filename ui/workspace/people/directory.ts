import type { User } from '../../service/records';
import { containsFolded } from '../../kit/textMatch';

/** The assistant's account: it writes messages but is nobody to look up. */
export const BOT_ID = 'u-bot';

export function matchesSearch(user: User, query: string): boolean {
  const wanted = query.trim();
  return [user.name, user.role, user.department].some((text) => containsFolded(text, wanted));
}

export function searchPeople(users: readonly User[], query: string): User[] {
  return users.filter((user) => user.id !== BOT_ID && matchesSearch(user, query));
}

export interface DepartmentGroup {
  name: string;
  people: User[];
}

export const NO_DEPARTMENT = 'Sem departamento';

/** Groups sorted by name; people keep the order they came in. */
export function groupByDepartment(users: readonly User[]): DepartmentGroup[] {
  const groups = new Map<string, User[]>();
  for (const user of users) {
    const name = user.department?.trim() || NO_DEPARTMENT;
    groups.set(name, [...(groups.get(name) ?? []), user]);
  }
  return [...groups]
    .map(([name, people]) => ({ name, people }))
    .sort((a, b) => a.name.localeCompare(b.name, 'pt-BR'));
}

export function peopleCount(count: number): string {
  return `${count} ${count === 1 ? 'pessoa' : 'pessoas'}`;
}
