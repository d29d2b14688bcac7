import type { DayGroup, GroupedItem } from './groupMessages';

export type ListRow =
  | { kind: 'edge'; key: string; text: string }
  | { kind: 'day'; key: string; label: string }
  | { kind: 'message'; key: string; item: GroupedItem };

/** The day groups flattened for the virtual list, under a row for the paging notice. */
export function listRows(days: readonly DayGroup[], edgeText: string): ListRow[] {
  const rows: ListRow[] = [{ kind: 'edge', key: 'edge', text: edgeText }];
  for (const day of days) {
    const first = day.items[0]?.msg.id ?? '';
    rows.push({ kind: 'day', key: `day-${first}`, label: day.label });
    for (const item of day.items) rows.push({ kind: 'message', key: item.msg.id, item });
  }
  return rows;
}

/** The index of the next message row from `from` in `step` direction, or -1. */
export function neighbourMessage(rows: readonly ListRow[], from: number, step: 1 | -1): number {
  for (let index = from + step; index >= 0 && index < rows.length; index += step) {
    if (rows[index].kind === 'message') return index;
  }
  return -1;
}
