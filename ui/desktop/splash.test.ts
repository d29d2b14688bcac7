import { afterEach, describe, expect, it, vi } from 'vitest';
import { hideSplash } from './splash';

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('hideSplash', () => {
  it('fades the splash and removes it after 400 ms', () => {
    vi.useFakeTimers();
    document.body.innerHTML = '<div id="splash"></div>';
    hideSplash();
    expect(document.getElementById('splash')).toHaveClass('hide');
    vi.advanceTimersByTime(399);
    expect(document.getElementById('splash')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.getElementById('splash')).toBeNull();
  });

  it('does nothing without a splash', () => {
    expect(() => hideSplash()).not.toThrow();
  });
});
