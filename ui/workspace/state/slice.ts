import { useSyncExternalStore } from 'react';

type Listener = () => void;

/** One domain's state: read whole, changed in parts, watched by selector hooks. */
export interface Slice<T> {
  get: () => T;
  set: (changes: Partial<T>) => void;
  subscribe: (listener: Listener) => () => void;
}

/** A slice tells its own listeners only, so a change elsewhere wakes no reader of this one. */
export function createSlice<T extends object>(initial: T): Slice<T> {
  let state = initial;
  const listeners = new Set<Listener>();
  return {
    get: () => state,
    set: (changes) => {
      state = { ...state, ...changes };
      for (const listener of [...listeners]) listener();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

/**
 * What `select` takes from the slice; the component re-renders only when that changes (by
 * identity). A selector answers a part of the state or a plain value, never a new object or list.
 */
export function useSlice<T, R>(slice: Slice<T>, select: (state: T) => R): R {
  return useSyncExternalStore(slice.subscribe, () => select(slice.get()));
}
