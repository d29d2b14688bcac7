import { useEffect, useState } from 'react';
import { client } from '../../service/client';
import type { OpenSession } from '../../service/client';
import type { OrgNode, UserDetail } from '../../service/records';

export type Loaded<T> =
  { status: 'loading' } | { status: 'failed' } | { status: 'ready'; value: T };

/**
 * Runs `load` whenever `key` changes (or `enabled` turns on) and keeps the answer of the latest
 * run only.
 */
function useLoaded<T>(key: string, load: () => Promise<T>, enabled = true, round = 0): Loaded<T> {
  const request = `${key}#${round}`;
  const [loaded, setLoaded] = useState<{ request: string; state: Loaded<T> } | null>(null);
  useEffect(() => {
    if (!enabled) return;
    let current = true;
    load().then(
      (value) => {
        if (current) setLoaded({ request, state: { status: 'ready', value } });
      },
      () => {
        if (current) setLoaded({ request, state: { status: 'failed' } });
      },
    );
    return () => {
      current = false;
    };
    // `load` is a fresh closure each render; what it loads is named by `request`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [request, enabled]);
  // An answer to an earlier request reads as still loading.
  return loaded?.request === request ? loaded.state : { status: 'loading' };
}

/** The person's detail; `null` when the service answered nothing. */
export function useUserDetail(userId: string): Loaded<UserDetail | null> {
  return useLoaded(userId, async () => {
    // An empty answer arrives as nothing, whatever the declared type says.
    const detail = (await client.getUserDetail(userId)) as UserDetail | undefined;
    if (!detail) return null;
    return { ...detail, reports: Array.isArray(detail.reports) ? detail.reports : [] };
  });
}

/** The whole organisation, loaded once `enabled`, again whenever `round` changes. */
export function useOrg(enabled = true, round = 0): Loaded<OrgNode[]> {
  return useLoaded(
    'org',
    async () => {
      const nodes: unknown = await client.getOrg();
      return Array.isArray(nodes) ? (nodes as OrgNode[]) : [];
    },
    enabled,
    round,
  );
}

/** The user's own open sessions, again whenever `round` changes. */
export function useOpenSessions(round: number): Loaded<OpenSession[]> {
  return useLoaded('sessions', () => client.listSessions(), true, round);
}

/** Ending one of the user's open sessions, or every one but this. */
export const sessionEnds = {
  one: (sessionId: string) => client.endSession(sessionId),
  others: () => client.endOtherSessions(),
};
