import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

async function freshPrefs() {
  vi.resetModules();
  return (await import('./prefs')).prefs;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('loading the local copy', () => {
  it.each([
    ['nothing stored', null, []],
    ['text that is not JSON', '{nope', []],
    ['a partial record', '{"hidden":["c1"],"extra":1}', ['c1']],
  ])('starts from the defaults with %s', async (_label, stored, hidden) => {
    if (stored !== null) localStorage.setItem('korvel.prefs', stored);
    const prefs = await freshPrefs();
    expect(prefs.get()).toMatchObject({ sections: [], hiddenModules: [], hidden });
  });
});

describe('saving to the service', () => {
  it('saves once, 700 ms after the last of ten quick changes, with the last state', async () => {
    const prefs = await freshPrefs();
    const save = vi.fn(() => Promise.resolve());
    prefs.setRemoteSaver(save);
    for (let i = 0; i < 10; i += 1) {
      prefs.reorder([`c${i}`]);
      vi.advanceTimersByTime(100);
    }
    expect(save).not.toHaveBeenCalled();
    vi.advanceTimersByTime(600);
    expect(save).toHaveBeenCalledTimes(1);
    expect(save).toHaveBeenCalledWith(expect.objectContaining({ order: ['c9'] }));
    expect(JSON.parse(localStorage.getItem('korvel.prefs') ?? '')).toMatchObject({
      order: ['c9'],
    });
  });

  it('hydrates from the service copy: stored and published, never sent back', async () => {
    const prefs = await freshPrefs();
    const save = vi.fn(() => Promise.resolve());
    const listener = vi.fn();
    prefs.setRemoteSaver(save);
    prefs.subscribe(listener);
    prefs.hydrate({ hiddenModules: ['files'], custom: true } as never);
    vi.advanceTimersByTime(5000);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(save).not.toHaveBeenCalled();
    expect(JSON.parse(localStorage.getItem('korvel.prefs') ?? '')).toEqual({
      sections: [],
      assignments: {},
      hidden: [],
      notifyAvailable: [],
      order: [],
      hiddenModules: ['files'],
      custom: true,
    });
  });

  it('drops a scheduled save when the saver is removed before it fires', async () => {
    const prefs = await freshPrefs();
    const save = vi.fn(() => Promise.resolve());
    prefs.setRemoteSaver(save);
    prefs.hide('c1');
    prefs.setRemoteSaver(null);
    vi.advanceTimersByTime(700);
    expect(save).not.toHaveBeenCalled();
  });

  it('changes nothing and schedules no save when a flag is already as wanted', async () => {
    const prefs = await freshPrefs();
    const save = vi.fn(() => Promise.resolve());
    const listener = vi.fn();
    prefs.setNotifyAvailable('u1', true);
    prefs.setRemoteSaver(save);
    prefs.subscribe(listener);
    prefs.setNotifyAvailable('u1', true);
    prefs.setNotifyAvailable('u2', false);
    prefs.setModuleHidden('files', false);
    prefs.hide('c1');
    prefs.hide('c1');
    vi.advanceTimersByTime(700);
    expect(prefs.get().notifyAvailable).toEqual(['u1']);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(save).toHaveBeenCalledTimes(1);
  });
});

describe('sections', () => {
  it('gives two sections created in the same millisecond different ids', async () => {
    vi.setSystemTime(1_700_000_000_000);
    const prefs = await freshPrefs();
    const first = prefs.createSection('Clientes');
    const second = prefs.createSection('Fornecedores');
    expect(first).toBe(`sec-${(1_700_000_000_000).toString(36)}-1`);
    expect(second).not.toBe(first);
    expect(prefs.get().sections.map((section) => section.name)).toEqual([
      'Clientes',
      'Fornecedores',
    ]);
  });

  it('removes the assignment instead of storing an empty one', async () => {
    const prefs = await freshPrefs();
    prefs.assign('c1', 'sec-a');
    prefs.assign('c2', 'sec-a');
    prefs.assign('c1', null);
    expect(prefs.get().assignments).toEqual({ c2: 'sec-a' });
  });
});
