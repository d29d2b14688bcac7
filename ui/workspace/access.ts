import { COMMUNICATOR_ADMIN_EMAIL } from '../buildSettings';
import type { User } from '../service/records';

/** Permission keys as the service sends them in `permissions`. */
export const PERM = {
  atendimento: 'Screen:Atendimento:View',
  suporte: 'Screen:Suporte:View',
  baseConhecimento: 'Screen:BaseConhecimento:View',
  agendaView: 'Screen:Agenda:View',
  estudioView: 'Screen:Estudio:View',
  estudioHorarioLivre: 'estudio:horario_livre',
  formandosView: 'Screen:Formandos:View',
  atendimentoFormandosView: 'Screen:AtendimentoFormandos:View',
  atendimentoFormandosManage: 'Screen:AtendimentoFormandos:Manage',
} as const;

export const ADMIN_ROLES: readonly string[] = [
  'admin',
  'administrator',
  'superadmin',
  'super_admin',
  'owner',
];

/** Whether the user holds a permission key (exact, case-sensitive). */
export type Can = (key: string) => boolean;

export function canOf(user: Pick<User, 'permissions'>): Can {
  return (key) => user.permissions?.includes(key) ?? false;
}

export function isAdmin(roles: User['roles'] = []): boolean {
  return roles.some((role) => ADMIN_ROLES.includes(String(role).toLowerCase()));
}

export function canOpenCommunicatorAdmin(email = ''): boolean {
  return email.trim().toLowerCase() === COMMUNICATOR_ADMIN_EMAIL;
}

export const canOpenSupport = (can: Can) => can(PERM.atendimento) || can(PERM.suporte);
export const canOpenAtendimentoFormandos = (can: Can) =>
  can(PERM.atendimentoFormandosView) || can(PERM.atendimentoFormandosManage);
export const canOpenAgenda = (can: Can) => can(PERM.agendaView);
export const canOpenEstudio = (can: Can) => can(PERM.estudioView);
export const canOpenFormandos = (can: Can) => can(PERM.formandosView);
export const canEstudioHorarioLivre = (can: Can, roles: User['roles']) =>
  isAdmin(roles) || can(PERM.estudioHorarioLivre);

/** A module's gate from a permission test; an administrator passes every one. */
export function permissionGate(test: (can: Can) => boolean): (user: User) => boolean {
  return (user) => isAdmin(user.roles) || test(canOf(user));
}
