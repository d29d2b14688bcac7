import { useEffect, useState } from 'react';
import { client } from '../service/client';
import { EMAIL_PATTERN } from '../service/facade/people';
import type { GlobalSearchResult } from '../service/facade/messages';
import type { AgendaEvent, MessageHit, User } from '../service/records';
import { MODULES } from '../modules';
import { useActions } from '../workspace/AppProvider';
import type { ModuleEntries } from './paletteModel';

export const SEARCH_DELAY_MS = 250;
export const LOOKUP_DELAY_MS = 300;
const AGENDA_PAST_MS = 24 * 60 * 60 * 1000;
const AGENDA_AHEAD_MS = 28 * 24 * 60 * 60 * 1000;
const NOTHING_FOUND: GlobalSearchResult = { files: [], tasks: [] };

/** Runs `work` once the query has been still for `delay`; a newer query discards older answers. */
function useSettled(query: string, delay: number, work: (signal: { stale: boolean }) => void) {
  useEffect(() => {
    const signal = { stale: false };
    const timer = setTimeout(() => {
      work(signal);
    }, delay);
    return () => {
      signal.stale = true;
      clearTimeout(timer);
    };
    // `work` is rebuilt each render; the query is what matters.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [query, delay]);
}

/** The items the modules `me` may open offer the palette; a module whose list fails offers none. */
async function loadModuleEntries(me: User): Promise<ModuleEntries[]> {
  const offering = MODULES.filter((module) => module.paletteSource && (module.gate?.(me) ?? true));
  const loaded = await Promise.all(
    offering.map(async ({ id, paletteSource }) => {
      if (!paletteSource) return [];
      const entries = await paletteSource.load().catch(() => []);
      return [{ module: id, group: paletteSource.group, entries }];
    }),
  );
  return loaded.flat();
}

/**
 * What the palette searches besides the store: agenda, the modules' own items, messages, files,
 * tasks, a looked-up person.
 */
export function usePaletteSources(query: string, users: readonly User[], me: User) {
  const [agenda, setAgenda] = useState<AgendaEvent[]>([]);
  const [hits, setHits] = useState<MessageHit[]>([]);
  const [found, setFound] = useState<GlobalSearchResult>(NOTHING_FOUND);
  const [candidate, setCandidate] = useState<User | undefined>();
  const [moduleEntries, setModuleEntries] = useState<ModuleEntries[]>([]);
  const { lookupUser } = useActions();

  useEffect(() => {
    let current = true;
    const now = Date.now();
    client
      .listAgenda(now - AGENDA_PAST_MS, now + AGENDA_AHEAD_MS)
      .then((range) => {
        if (current) setAgenda(range.events);
      })
      .catch(() => undefined);
    void loadModuleEntries(me).then((loaded) => {
      if (current) setModuleEntries(loaded);
    });
    return () => {
      current = false;
    };
    // Asked once, as the palette opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const text = query.trim();
  const searchable = text.length >= 2;
  useSettled(searchable ? text : '', searchable ? SEARCH_DELAY_MS : 0, (signal) => {
    if (!searchable) {
      setHits([]);
      setFound(NOTHING_FOUND);
      return;
    }
    Promise.all([client.searchMessages(text), client.globalSearch(text)])
      .then(([messageHits, results]) => {
        if (signal.stale) return;
        setHits(messageHits);
        setFound(results);
      })
      .catch(() => {
        if (signal.stale) return;
        setHits([]);
        setFound(NOTHING_FOUND);
      });
  });

  const address = text.toLowerCase();
  const unknownAddress =
    EMAIL_PATTERN.test(address) && !users.some((user) => user.email?.toLowerCase() === address);
  useSettled(unknownAddress ? address : '', unknownAddress ? LOOKUP_DELAY_MS : 0, (signal) => {
    if (!unknownAddress) {
      setCandidate(undefined);
      return;
    }
    lookupUser(address)
      .then((person) => {
        if (!signal.stale) setCandidate(person);
      })
      .catch(() => {
        if (!signal.stale) setCandidate(undefined);
      });
  });

  return { agenda, hits, found, candidate, moduleEntries };
}
