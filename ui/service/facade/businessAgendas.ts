import { apiGet, apiPost } from '../http';
import { rangeQuery, type Instant } from './agenda';
import { postNothing } from './post';
import { withQuery } from './query';

/** The events agenda and studio scheduling keep the membership side's snake_case records. */
export type BusinessRecord = Record<string, unknown>;

export interface EstudioFilter {
  dataInicio?: string;
  dataFim?: string;
  status?: string;
}

export interface EstudioBooking extends BusinessRecord {
  fotografo_id?: unknown;
  agendamento_manual?: boolean;
}

const ESTUDIO = '/api/korvel/agenda-estudio';
const EVENTOS = '/api/korvel/agenda-eventos';
const FORMANDOS_LIMIT = 20;

function newBooking({ fotografo_id, ...booking }: EstudioBooking): BusinessRecord {
  return {
    ...booking,
    estudio_fotografo_id: fotografo_id ?? null,
    agendamento_manual: booking.agendamento_manual ?? false,
  };
}

function formandosQuery(q?: string): string {
  const text = q?.trim() ?? '';
  return text
    ? withQuery(`${ESTUDIO}/formandos`, { q: text, limit: FORMANDOS_LIMIT })
    : `${ESTUDIO}/formandos`;
}

export const businessAgendas = {
  listEventos: (from?: Instant, to?: Instant) =>
    apiGet<{ events: BusinessRecord[]; canEdit: boolean }>(rangeQuery(EVENTOS, from, to)),
  createEvento: (event: BusinessRecord) => apiPost(EVENTOS, event),
  updateEvento: (id: string, event: BusinessRecord) => apiPost(`${EVENTOS}/${id}`, event),
  deleteEvento: (id: string) => postNothing(`${EVENTOS}/${id}/delete`),
  listEventoTipos: () => apiGet<{ nome: string }[]>(`${EVENTOS}/tipos`),
  listAgendaTurmas: () => apiGet<BusinessRecord[]>(`${EVENTOS}/turmas`),

  listEstudioAgendamentos: (filter: EstudioFilter = {}) =>
    apiGet<BusinessRecord[]>(
      withQuery(ESTUDIO, {
        data_inicio: filter.dataInicio,
        data_fim: filter.dataFim,
        status: filter.status,
      }),
    ),
  createEstudioAgendamento: (booking: EstudioBooking) => apiPost(ESTUDIO, newBooking(booking)),
  updateEstudioAgendamento: (id: string, booking: EstudioBooking) =>
    apiPost(`${ESTUDIO}/${id}`, booking),
  setEstudioStatus: (id: string, status: string) =>
    postNothing(`${ESTUDIO}/${id}/status`, { status }),
  listEstudioServicos: () => apiGet<BusinessRecord[]>(`${ESTUDIO}/servicos`),
  listEstudioFotografos: () => apiGet<BusinessRecord[]>(`${ESTUDIO}/fotografos`),
  listEstudioFormandos: (q?: string) => apiGet<BusinessRecord[]>(formandosQuery(q)),
  listEstudioHorariosDisponiveis: (args: { servicoId: string; data: string; turmaId?: string }) =>
    apiGet<BusinessRecord[]>(
      withQuery(`${ESTUDIO}/disponiveis`, {
        servico_id: args.servicoId,
        data: args.data,
        turma_id: args.turmaId,
      }),
    ),
  listEstudioFotografosDisponiveis: (args: {
    data: string;
    hora: string;
    servicoId?: string;
    turmaId?: string;
  }) =>
    apiGet<BusinessRecord[]>(
      withQuery(`${ESTUDIO}/fotografos-disponiveis`, {
        data: args.data,
        hora: args.hora,
        servico_id: args.servicoId,
        turma_id: args.turmaId,
      }),
    ),
};
