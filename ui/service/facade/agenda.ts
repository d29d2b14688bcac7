import { apiGet, apiPost } from '../http';
import type { AgendaAttendee, AgendaEvent, CallRecord, Meeting } from '../records';
import { postForId, postNothing } from './post';
import { withQuery } from './query';

export type Instant = Date | number;

export interface AgendaEntry {
  title: string;
  description?: string;
  start: string;
  end?: string | null;
  allDay?: boolean;
  isPublic?: boolean;
  location?: string;
  color?: string;
  attendees?: AgendaAttendee[];
  notify?: boolean;
}

export interface AgendaRange {
  events: AgendaEvent[];
  canViewPublic: boolean;
}

export interface MeetRoom {
  codigo: string;
  base: string;
}

/** `from` and `to` as ISO-8601 UTC texts, both or none. */
export function rangeQuery(path: string, from?: Instant, to?: Instant): string {
  if (from === undefined || to === undefined) return path;
  return withQuery(path, {
    from: new Date(from).toISOString(),
    to: new Date(to).toISOString(),
  });
}

const agendaPath = (agendaId: string) => `/api/korvel/agenda/${agendaId}`;

function agendaBody(event: AgendaEntry) {
  return {
    title: event.title,
    description: event.description,
    start: event.start,
    end: event.end,
    allDay: event.allDay,
    isPublic: event.isPublic,
    location: event.location,
    color: event.color,
    attendees: event.attendees,
    notify: event.notify,
  };
}

export const agenda = {
  listCalls: () => apiGet<CallRecord[]>('/api/korvel/calls'),
  meetRoom: (key: string, title: string) =>
    apiPost<MeetRoom>('/api/korvel/meet/room', { key, title }),
  meetChannel: (codigo: string, title: string) =>
    postForId('/api/korvel/meet/channel', { codigo, title }),
  listMeetings: () => apiGet<Meeting[]>('/api/korvel/meetings'),
  listAgenda: (from?: Instant, to?: Instant) =>
    apiGet<AgendaRange>(rangeQuery('/api/korvel/agenda', from, to)),
  createAgenda: (event: AgendaEntry) => apiPost('/api/korvel/agenda', agendaBody(event)),
  updateAgenda: (agendaId: string, event: AgendaEntry) =>
    apiPost(agendaPath(agendaId), agendaBody(event)),
  deleteAgenda: (agendaId: string) => postNothing(`${agendaPath(agendaId)}/delete`),
  rsvpAgenda: (agendaId: string, status: string) =>
    postNothing(`${agendaPath(agendaId)}/rsvp`, { status }),
};
