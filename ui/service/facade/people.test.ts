import { beforeEach, describe, expect, it, vi } from 'vitest';
import { BRUNO, fakeService } from '../../testing/fakeService';

const JULIANA = { id: '9', name: 'Juliana Souza', presence: 'busy', statusText: 'Em reunião' };
const OUTSIDER = { id: 'x1', name: 'Paula Externa', presence: 'offline', external: true };

async function freshPeople() {
  vi.resetModules();
  return import('./people');
}

beforeEach(() => {
  fakeService({
    'GET /api/korvel/users': { status: 200, body: [BRUNO, JULIANA] },
    'GET /api/korvel/users/lookup': { status: 200, body: BRUNO },
  });
});

describe('the people cache', () => {
  it('does not duplicate a looked-up person who is already cached', async () => {
    const { people, cachedUsers } = await freshPeople();
    await people.listUsers();
    expect(await people.lookupUser('bruno.costa@demo.korvel.test')).toEqual(BRUNO);
    expect(cachedUsers().map((user) => user.id)).toEqual(['7', '9']);
  });

  it('appends a person found by look-up and keeps them until the list is replaced', async () => {
    const { people, cachedUsers } = await freshPeople();
    await people.listUsers();
    fakeService({
      'GET /api/korvel/users': { status: 200, body: [BRUNO, JULIANA] },
      'GET /api/korvel/users/lookup': { status: 200, body: OUTSIDER },
    });
    await people.lookupUser('paula@fora.com');
    expect(people.helpers.userById('x1')).toEqual(OUTSIDER);
    expect(cachedUsers().map((user) => user.id)).toEqual(['7', '9', 'x1']);
    await people.listUsers();
    expect(people.helpers.userById('x1')).toBeUndefined();
  });

  it('answers nothing when the look-up finds no one', async () => {
    const { people } = await freshPeople();
    fakeService({ 'GET /api/korvel/users/lookup': { status: 200 } });
    expect(await people.lookupUser('ninguem@fora.com')).toBeUndefined();
    expect(people.helpers.userById('x1')).toBeUndefined();
  });
});

describe('presence written into the cache', () => {
  it.each([
    [
      'without statusText keeps the status line',
      { userId: '9', status: 'available' },
      'Em reunião',
    ],
    [
      'with an empty statusText clears it',
      { userId: '9', status: 'available', statusText: '' },
      '',
    ],
    ['with a statusText replaces it', { userId: '9', status: 'dnd', statusText: 'Foco' }, 'Foco'],
  ] as const)('an event %s', async (_label, event, statusText) => {
    const { people, cachePresence } = await freshPeople();
    await people.listUsers();
    cachePresence(event);
    expect(people.helpers.userById('9')).toMatchObject({ presence: event.status, statusText });
  });
});
