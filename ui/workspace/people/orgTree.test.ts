import { describe, expect, it } from 'vitest';
import type { OrgNode } from '../../service/records';
import { buildTree, countBelow, lacksHierarchy, managerChain, type OrgTreeNode } from './orgTree';

function node(id: string, managerId: string | null, changes: Partial<OrgNode> = {}): OrgNode {
  return { id, name: id, managerId, ...changes };
}

/** The tree as nested ids, e.g. "ceo(cfo,cto(dev))". */
function shape(level: OrgTreeNode[]): string {
  return level.map((n) => (n.children.length ? `${n.id}(${shape(n.children)})` : n.id)).join(',');
}

describe('buildTree', () => {
  it.each<[string, OrgNode[], string]>([
    ['an empty organisation', [], ''],
    [
      'managers above their reports',
      [node('dev', 'cto'), node('cto', 'ceo'), node('ceo', null), node('cfo', 'ceo')],
      'ceo(cfo,cto(dev))',
    ],
    ['a manager missing from the list makes a root', [node('a', 'ghost'), node('b', null)], 'a,b'],
    ['a two-person cycle draws neither', [node('a', 'b'), node('b', 'a'), node('c', null)], 'c'],
    [
      'a longer cycle draws none of it, nor those below it',
      [node('a', 'c'), node('b', 'a'), node('c', 'b'), node('d', 'a'), node('e', null)],
      'e',
    ],
    ['a self-managed person is a cycle of one', [node('a', 'a'), node('b', null)], 'b'],
    ['a repeated id is drawn once', [node('a', null), node('a', null), node('b', 'a')], 'a(b)'],
  ])('%s', (_case, nodes, expected) => {
    expect(shape(buildTree(nodes))).toBe(expected);
  });

  it('orders each level by index, then by name, with missing indexes last', () => {
    const tree = buildTree([
      node('root', null),
      node('z', 'root', { name: 'Zuleica', orderIndex: 1 }),
      node('b', 'root', { name: 'Beatriz' }),
      node('a', 'root', { name: 'Álvaro' }),
      node('m', 'root', { name: 'Marcos', orderIndex: 0 }),
      node('c', 'root', { name: 'Carla', orderIndex: 1 }),
    ]);
    expect(tree[0].children.map((n) => n.name)).toEqual([
      'Marcos',
      'Carla',
      'Zuleica',
      'Álvaro',
      'Beatriz',
    ]);
  });
});

describe('lacksHierarchy', () => {
  it.each<[string, OrgNode[], boolean]>([
    ['several people and no managers', [node('a', null), node('b', 'ghost')], true],
    ['a single person', [node('a', null)], false],
    ['someone reports to someone', [node('a', null), node('b', 'a'), node('c', null)], false],
  ])('%s → %s', (_case, nodes, expected) => {
    expect(lacksHierarchy(nodes, buildTree(nodes))).toBe(expected);
  });
});

describe('managerChain and countBelow', () => {
  const org = [node('ceo', null), node('cto', 'ceo'), node('dev', 'cto'), node('qa', 'cto')];

  it('draws the chain from the top manager down to the person', () => {
    expect(managerChain(org, 'dev').map((n) => n.id)).toEqual(['ceo', 'cto', 'dev']);
    expect(managerChain(org, 'nobody')).toEqual([]);
  });

  it('shows each person of a cycle once', () => {
    const cycle = [node('a', 'b'), node('b', 'a')];
    expect(managerChain(cycle, 'a').map((n) => n.id)).toEqual(['b', 'a']);
    expect(countBelow(cycle, 'a')).toBe(1);
  });

  it.each([
    ['ceo', 3],
    ['cto', 2],
    ['dev', 0],
  ])('counts everyone below %s', (id, count) => {
    expect(countBelow(org, id)).toBe(count);
  });
});
