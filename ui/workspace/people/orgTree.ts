import type { OrgNode } from '../../service/records';

export interface OrgTreeNode extends OrgNode {
  children: OrgTreeNode[];
}

function byOrderThenName(a: OrgNode, b: OrgNode): number {
  const order = (a.orderIndex ?? Infinity) - (b.orderIndex ?? Infinity);
  return order !== 0 && !Number.isNaN(order) ? order : a.name.localeCompare(b.name, 'pt-BR');
}

function managerIn(node: OrgNode, ids: ReadonlySet<string>): string | null {
  return node.managerId && ids.has(node.managerId) ? node.managerId : null;
}

/**
 * Roots are the nodes whose manager is not in the list. Nodes caught in a manager cycle hang from
 * no root, so they are never reached and never drawn.
 */
export function buildTree(nodes: readonly OrgNode[]): OrgTreeNode[] {
  const ids = new Set(nodes.map((node) => node.id));
  const childrenOf = new Map<string | null, OrgNode[]>();
  for (const node of nodes) {
    const parent = managerIn(node, ids);
    childrenOf.set(parent, [...(childrenOf.get(parent) ?? []), node]);
  }
  // A repeated id is drawn once, so even a malformed list cannot make the walk go round.
  const placed = new Set<string>();
  const grow = (parent: string | null): OrgTreeNode[] => {
    const level: OrgNode[] = [];
    for (const node of childrenOf.get(parent) ?? []) {
      if (placed.has(node.id)) continue;
      placed.add(node.id);
      level.push(node);
    }
    return level.sort(byOrderThenName).map((node) => ({ ...node, children: grow(node.id) }));
  };
  return grow(null);
}

/** Nobody reports to anybody yet, and there is more than one person to arrange. */
export function lacksHierarchy(nodes: readonly OrgNode[], roots: readonly OrgTreeNode[]): boolean {
  const ids = new Set(nodes.map((node) => node.id));
  return roots.length > 1 && nodes.every((node) => managerIn(node, ids) === null);
}

/** From the top manager down to the person; each person at most once, even around a cycle. */
export function managerChain(nodes: readonly OrgNode[], personId: string): OrgNode[] {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const chain: OrgNode[] = [];
  const seen = new Set<string>();
  let current = byId.get(personId);
  while (current && !seen.has(current.id)) {
    seen.add(current.id);
    chain.push(current);
    current = current.managerId ? byId.get(current.managerId) : undefined;
  }
  return chain.reverse();
}

/** Everyone below the person, all levels, each counted once. */
export function countBelow(nodes: readonly OrgNode[], personId: string): number {
  const seen = new Set([personId]);
  const queue = [personId];
  for (let at = 0; at < queue.length; at += 1) {
    for (const node of nodes) {
      if (node.managerId === queue[at] && !seen.has(node.id)) {
        seen.add(node.id);
        queue.push(node.id);
      }
    }
  }
  return seen.size - 1;
}
