import { describe, expect, it } from 'vitest';
import { BRUNO, fakeService, sentRequests } from '../../testing/fakeService';
import { people } from './people';

describe('looking a person up by e-mail', () => {
  it.each([
    ['a found person', { status: 200, body: BRUNO }, 'bruno.costa@demo.korvel.test', BRUNO, 1],
    ['no one found', { status: 200 }, 'ninguem@fora.com', undefined, 1],
    [
      'text that is no address, without asking',
      { status: 200, body: BRUNO },
      'bruno',
      undefined,
      0,
    ],
  ] as const)('%s', async (_label, reply, email, expected, asked) => {
    const fetchMock = fakeService({ 'GET /api/korvel/users/lookup': reply });
    expect(await people.lookupUser(email)).toEqual(expected);
    expect(sentRequests(fetchMock)).toHaveLength(asked);
  });
});
