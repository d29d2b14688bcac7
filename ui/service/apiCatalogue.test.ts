import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { answerEverything, sentRequests } from '../testing/fakeService';
import { API_CATALOGUE, catalogueRoute } from './apiCatalogue';
import { client } from './client';
import { liveRegistrations } from './facade/live';

const served = JSON.parse(
  readFileSync(resolve(import.meta.dirname, '../../server/api/catalogue.json'), 'utf8'),
) as unknown;

type Operation = (...args: unknown[]) => unknown;

// Placeholder arguments, tried in turn until an operation sends something: ids, objects, then a text that
// is an address and long enough to search for.
const ARGUMENT_SETS: unknown[][] = [
  Array<unknown>(6).fill('7'),
  Array<unknown>(6).fill({}),
  Array<unknown>(6).fill('ana.souza@demo.korvel.test'),
];

/** Every request each facade operation sends, by operation name. */
async function requestsOfEveryOperation(): Promise<Map<string, string[]>> {
  const sent = new Map<string, string[]>();
  for (const [name, operation] of Object.entries(client)) {
    if (typeof operation !== 'function') continue;
    for (const args of ARGUMENT_SETS) {
      const fetchMock = answerEverything({ status: 200, body: {} });
      try {
        await (operation as Operation)(...args);
      } catch {
        // Placeholder answers may not read; what was sent is what counts.
      }
      const requests = sentRequests(fetchMock).map(({ method, target }) => `${method} ${target}`);
      if (requests.length > 0) {
        sent.set(name, requests);
        break;
      }
    }
  }
  return sent;
}

describe('route catalogue', () => {
  it('is the one the service is built with', () => {
    expect(API_CATALOGUE).toEqual(served);
  });

  it('matches a request by method and by every segment but the parameters', () => {
    const cases: [method: string, target: string, pattern: string | undefined][] = [
      ['GET', '/api/korvel/channels/12/members', '/api/korvel/channels/{id:int}/members'],
      [
        'POST',
        '/api/korvel/channels/12/members/3/remove',
        '/api/korvel/channels/{id:int}/members/{userId:int}/remove',
      ],
      ['GET', '/api/korvel/messages/search?q=oi', '/api/korvel/messages/search'],
      ['DELETE', '/api/korvel/channels/12/members', undefined],
      ['GET', '/api/korvel/channels/12/members/extra', undefined],
      ['GET', '/api/korvel/channels//members', undefined],
      ['GET', '/api/korvel/nowhere', undefined],
    ];
    for (const [method, target, pattern] of cases) {
      expect(catalogueRoute(method, target)?.pattern, `${method} ${target}`).toBe(pattern);
    }
  });

  it('has every request the facade sends, and every operation but the live registrations sends one', async () => {
    const sent = await requestsOfEveryOperation();
    const missing = [...sent].flatMap(([name, requests]) =>
      requests
        .filter((request) => {
          const [method, target] = request.split(' ');
          return catalogueRoute(method, target) === undefined;
        })
        .map((request) => `${name}: ${request}`),
    );
    expect(missing).toEqual([]);

    const silent = Object.keys(client).filter(
      (name) => typeof (client as Record<string, unknown>)[name] === 'function' && !sent.has(name),
    );
    expect(silent.sort()).toEqual([...Object.keys(liveRegistrations), 'sendTyping'].sort());
  });

  it('offers a route only once', () => {
    const keys = API_CATALOGUE.routes.map((route) => `${route.method} ${route.pattern}`);
    expect(keys.filter((key, i) => keys.indexOf(key) !== i)).toEqual([]);
  });
});
