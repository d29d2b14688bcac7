import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AgendaEvent } from '../service/records';
import { installFakeWindows } from '../testing/fakeHost';
import { fakeService, sentRequests } from '../testing/fakeService';

const NOW = 1_800_000_000_000;
const MIN = 60000;

function meeting(id: string, start: number, changes: Partial<AgendaEvent> = {}): AgendaEvent {
  return {
    id,
    agendaId: `a${id}`,
    title: `Reunião ${id}`,
    start,
    end: null,
    allDay: false,
    isPublic: false,
    editable: true,
    attendees: [],
    ...changes,
  };
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the meeting on offer', () => {
  it.each([
    ['none before 15 minutes ahead', [meeting('1', NOW + 16 * MIN)], null],
    ['from 15 minutes ahead', [meeting('1', NOW + 15 * MIN)], '1'],
    ['the earlier of two overlapping', [meeting('2', NOW + 5 * MIN), meeting('1', NOW)], '1'],
    ['until 30 minutes in without an end', [meeting('1', NOW - 29 * MIN)], '1'],
    ['none past the assumed end', [meeting('1', NOW - 30 * MIN)], null],
    ['none past its own end', [meeting('1', NOW - MIN, { end: NOW })], null],
  ])('%s', async (_case, events, expected) => {
    const { currentMeeting } = await import('./meetingReminders');
    expect(currentMeeting(events, new Set(), NOW)?.id ?? null).toBe(expected);
  });

  it('never offers all-day or declined meetings', async () => {
    const { isReminderable } = await import('./meetingReminders');
    expect(
      [
        meeting('1', NOW, { allDay: true }),
        meeting('2', NOW, { myRsvp: 'declined' }),
        meeting('3', NOW, { myRsvp: 'accepted' }),
      ].filter(isReminderable),
    ).toHaveLength(1);
  });
});

describe('reminder toasts in the host', () => {
  it('raise the current meeting; dismissing offers the next, joining opens its room', async () => {
    vi.resetModules();
    vi.useFakeTimers({ now: NOW, toFake: ['Date', 'setInterval', 'clearInterval'] });
    const { host, windows } = installFakeWindows();
    const service = fakeService({
      'POST /api/korvel/meet/room': { status: 200, body: { codigo: 'sala-9', base: 'https://m' } },
    });
    const reminders = await import('./meetingReminders');
    const { cancelAgendaReminders } = await import('./reminders');
    reminders.installMeetingReminders();
    await vi.waitFor(() => {
      expect(host.on).toHaveBeenCalled();
    });
    reminders.setUpcomingMeetings([meeting('1', NOW + 5 * MIN), meeting('2', NOW + 10 * MIN)]);
    await vi.waitFor(() => {
      expect([...windows.keys()]).toEqual(['mtoast-reminder-1']);
    });

    host.emit('korvel://toast-action', { kind: 'reminder', id: '1', action: 'dismiss' });
    await vi.waitFor(() => {
      expect([...windows.keys()]).toEqual(['mtoast-reminder-2']);
    });

    host.emit('korvel://toast-action', { kind: 'reminder', id: '2', action: 'join' });
    await vi.waitFor(() => {
      expect([...windows.keys()]).toEqual(['call-sala-9']);
    });
    expect(sentRequests(service).map((r) => [r.target, r.body])).toEqual([
      ['/api/korvel/meet/room', { key: 'agenda-a2', title: 'Reunião 2' }],
    ]);

    // Signing out forgets the dismissals: the meeting is offered again at the next sign-in.
    cancelAgendaReminders();
    expect(reminders.shownReminder()).toBeNull();
    reminders.setUpcomingMeetings([meeting('1', NOW + 5 * MIN)]);
    expect(reminders.shownReminder()?.id).toBe('1');
  });
});
