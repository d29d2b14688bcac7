import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG } from '../../desktop/config';
import type { User } from '../../service/records';
import { BRUNO, fakeService } from '../../testing/fakeService';
import { createPeople } from './people';
import { createSession } from './session';

const ME: User = { id: '1', name: 'Ana Lima', presence: 'available' };
const JULIANA: User = {
  id: '9',
  name: 'Juliana Souza',
  presence: 'busy',
  statusText: 'Em reunião',
};
const OUTSIDER: User = { id: 'x1', name: 'Paula Externa', presence: 'offline', external: true };

async function listed(lookup: User | undefined = OUTSIDER) {
  fakeService({
    'GET /api/korvel/users': { status: 200, body: [BRUNO, JULIANA] },
    'GET /api/korvel/users/lookup': { status: 200, body: lookup },
  });
  const session = createSession(ME, DEFAULT_CONFIG, () => undefined);
  const people = createPeople(session.slice);
  await people.actions.refreshUsers();
  return people;
}

describe('people found by e-mail look-up', () => {
  it('keeps someone outside the list findable until a new list comes', async () => {
    const people = await listed();
    expect(await people.actions.lookupUser('paula@fora.com')).toEqual(OUTSIDER);
    expect(people.actions.userById('x1')).toEqual(OUTSIDER);
    expect(people.slice.get().users.map((user) => user.id)).toEqual(['7', '9']);
    await people.actions.refreshUsers();
    expect(people.actions.userById('x1')).toBeUndefined();
  });

  it('does not keep a second copy of someone already listed', async () => {
    const people = await listed(BRUNO);
    await people.actions.lookupUser('bruno.costa@demo.korvel.test');
    expect(people.slice.get().lookedUp).toEqual([]);
  });
});

describe('a live presence change', () => {
  it.each([
    ['without statusText keeps the status line', { status: 'available' }, 'Em reunião'],
    ['with an empty statusText clears it', { status: 'available', statusText: '' }, ''],
    ['with a statusText replaces it', { status: 'dnd', statusText: 'Foco' }, 'Foco'],
  ] as const)('%s, on a listed and on a looked-up person', async (_label, change, statusText) => {
    const people = await listed();
    await people.actions.lookupUser('paula@fora.com');
    const { facadeHandlers } = await import('../../service/client');
    const stops = people.start(() => undefined);
    facadeHandlers.onPresence({ userId: '9', ...change });
    facadeHandlers.onPresence({ userId: 'x1', ...change });
    for (const stop of stops) stop();
    expect(people.actions.userById('9')).toMatchObject({ presence: change.status, statusText });
    expect(people.actions.userById('x1')).toMatchObject({ presence: change.status });
  });
});
