import { describe, expect, it } from 'vitest';
import type { User } from '../../service/records';
import { groupByDepartment, peopleCount, searchPeople } from './directory';

const person = (id: string, changes: Partial<User> = {}): User => ({
  id,
  name: id,
  presence: 'available',
  ...changes,
});

const PEOPLE = [
  person('u-bot', { name: 'Assistente', department: 'Financeiro' }),
  person('1', { name: 'Ana Lima', role: 'Coordenadora', department: 'Eventos' }),
  person('2', { name: 'Bruno Costa', role: 'Fotógrafo', department: 'Estúdio' }),
  person('3', { name: 'Carla Dias', department: '' }),
  person('4', { name: 'Davi Reis', role: 'Analista', department: 'Eventos' }),
];

describe('the directory search', () => {
  it.each([
    ['', ['1', '2', '3', '4']],
    ['ANA', ['1', '4']],
    ['fotó', ['2']],
    ['eventos', ['1', '4']],
    ['assistente', []],
    ['ninguém', []],
  ])('"%s" keeps %j and never the assistant', (query, ids) => {
    expect(searchPeople(PEOPLE, query).map((user) => user.id)).toEqual(ids);
  });

  it.each([
    [0, '0 pessoas'],
    [1, '1 pessoa'],
    [2, '2 pessoas'],
  ])('counts %i as "%s"', (count, text) => {
    expect(peopleCount(count)).toBe(text);
  });

  it('groups by department, sorted by name, keeping the order within a group', () => {
    const groups = groupByDepartment(searchPeople(PEOPLE, ''));
    expect(groups.map((group) => [group.name, group.people.map((user) => user.id)])).toEqual([
      ['Estúdio', ['2']],
      ['Eventos', ['1', '4']],
      ['Sem departamento', ['3']],
    ]);
  });
});
