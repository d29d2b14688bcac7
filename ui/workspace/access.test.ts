import { describe, expect, it } from 'vitest';
import type { User } from '../service/records';
import { MODULES } from '../modules';
import { canOf, canOpenCommunicatorAdmin, isAdmin, PERM } from './access';

const GATED = [
  'support',
  'agenda',
  'agenda_estudio',
  'formandos',
  'atendimento_formandos',
  'admin',
];

function user(changes: Partial<User>): User {
  return { id: 'u1', name: 'Ana', presence: 'available', ...changes };
}

function isModuleAvailable(id: string, person: User): boolean {
  const gate = MODULES.find((module) => module.id === id)?.gate;
  return gate?.(person) ?? true;
}

function gatedOpenTo(person: User): string[] {
  return GATED.filter((id) => isModuleAvailable(id, person));
}

describe('isAdmin', () => {
  it.each([
    [['Admin'], true],
    [['OWNER'], true],
    [['viewer', 'super_admin'], true],
    [['administradora'], false],
    [[1, 'viewer'], false], // a number is read as text, not refused
    [[], false],
    [undefined, false],
  ] as const)('roles %j → %s', (roles, expected) => {
    expect(isAdmin(roles as User['roles'])).toBe(expected);
  });
});

describe('canOpenCommunicatorAdmin', () => {
  it.each([
    ['  Admin@Demo.Korvel.TEST ', true],
    ['admin@demo.korvel.test', true],
    ['outra@demo.korvel.test', false],
    ['', false],
    [undefined, false],
  ])('%j → %s', (email, expected) => {
    expect(canOpenCommunicatorAdmin(email)).toBe(expected);
  });
});

describe('module availability', () => {
  it('the admin role opens every gated module but the administration', () => {
    expect(gatedOpenTo(user({ roles: ['admin'], permissions: [] }))).toEqual(GATED.slice(0, 5));
  });

  it('the administration follows the e-mail alone', () => {
    expect(gatedOpenTo(user({ email: ' ADMIN@demo.korvel.test', roles: [] }))).toEqual(['admin']);
  });

  it('a permission opens its own module only, matched with its exact case', () => {
    expect(gatedOpenTo(user({ permissions: [PERM.suporte] }))).toEqual(['support']);
    expect(gatedOpenTo(user({ permissions: ['screen:suporte:view'] }))).toEqual([]);
    expect(gatedOpenTo(user({ permissions: [PERM.atendimentoFormandosManage] }))).toEqual([
      'atendimento_formandos',
    ]);
  });

  it('offers the always-open modules to anyone, without roles or permissions', () => {
    const nobody = user({});
    expect(
      ['chat', 'activity', 'office', 'whiteboard'].every((id) => isModuleAvailable(id, nobody)),
    ).toBe(true);
    expect(gatedOpenTo(nobody)).toEqual([]);
    expect(canOf(nobody)(PERM.agendaView)).toBe(false);
  });
});
