import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

// findBy… and waitFor give up after one second by default, which a render on a busy machine can outlast.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  cleanup();
  localStorage.clear();
});

// Testing Library advances fake timers only through a `jest` global; Vitest's timers stand in for it,
// so user events and async queries do not stall under vi.useFakeTimers().
Object.assign(globalThis, {
  jest: { advanceTimersByTime: (ms: number) => vi.advanceTimersByTime(ms) },
});

// jsdom lays nothing out and has no scrolling into view.
Element.prototype.scrollIntoView = () => undefined;

// Nor does it resize anything, so an observer of sizes never has anything to report.
globalThis.ResizeObserver = class {
  observe(): void {
    return undefined;
  }
  unobserve(): void {
    return undefined;
  }
  disconnect(): void {
    return undefined;
  }
};
