import { describe, expect, it, vi } from 'vitest';
import type { Task, TaskStatus } from '../../service/records';
import {
  assigneeLabel,
  boardColumns,
  fromDateTimeInput,
  isOverdue,
  mayChangeTask,
  mayDeleteTask,
  moveTask,
  toDateTimeInput,
} from './taskRules';

const task = (changes: Partial<Task> = {}): Task => ({
  id: 't1',
  title: 'Confirmar o buffet',
  status: 'open',
  priority: 'normal',
  dueAt: null,
  assigneeId: 'u-assignee',
  createdBy: 'u-creator',
  updatedAt: 1,
  ...changes,
});

describe('who may change or delete a task', () => {
  it.each([
    ['the creator', { id: 'u-creator', roles: ['user'] }, true, true],
    ['the assignee', { id: 'u-assignee', roles: [] }, true, false],
    ['an administrator', { id: 'u-x', roles: ['Admin'] }, true, false],
    ['an owner role', { id: 'u-x', roles: ['owner'] }, true, false],
    ['anyone else', { id: 'u-x', roles: ['user'] }, false, false],
    ['someone without roles', { id: 'u-x' }, false, false],
  ])('%s', (_who, me, change, remove) => {
    expect(mayChangeTask(task(), me)).toBe(change);
    expect(mayDeleteTask(task(), me)).toBe(remove);
  });

  it('gives nobody the assignee right of an unassigned task', () => {
    expect(mayChangeTask(task({ assigneeId: '' }), { id: '', roles: [] })).toBe(false);
  });
});

describe('isOverdue', () => {
  const now = 10_000;
  it.each([
    [null, 'open', false],
    [now - 1, 'open', true],
    [now - 1, 'blocked', true],
    [now - 1, 'done', false],
    [now + 1, 'open', false],
    [now, 'in_progress', false],
  ] as const)('due %s, %s → %s', (dueAt, status, overdue) => {
    expect(isOverdue({ dueAt, status }, now)).toBe(overdue);
  });
});

describe('the board', () => {
  it('keeps the service order in each column and leaves cancelled tasks out', () => {
    const tasks = [
      task({ id: 'a', status: 'done' }),
      task({ id: 'b', status: 'open' }),
      task({ id: 'c', status: 'cancelled' }),
      task({ id: 'd', status: 'open' }),
    ];
    const columns = boardColumns(tasks);
    expect(columns.open.map((t) => t.id)).toEqual(['b', 'd']);
    expect(columns.done.map((t) => t.id)).toEqual(['a']);
    expect(columns.cancelled).toEqual([]);
  });

  it('names the assignee, someone unknown, or nobody', () => {
    const users = [{ id: 'u-assignee', name: 'Juliana Souza', presence: 'available' as const }];
    expect(assigneeLabel(task(), users)).toBe('Juliana Souza');
    expect(assigneeLabel(task({ assigneeId: 'u-gone' }), users)).toBe('Responsável');
    expect(assigneeLabel(task({ assigneeId: '' }), users)).toBe('Sem responsável');
  });

  it('reads back the local date-time it writes, and nothing for an empty field', () => {
    const ms = new Date(2026, 2, 14, 9, 30).getTime();
    expect(toDateTimeInput(ms)).toBe('2026-03-14T09:30');
    expect(fromDateTimeInput(toDateTimeInput(ms))).toBe(ms);
    expect(toDateTimeInput(null)).toBe('');
    expect(fromDateTimeInput('')).toBeUndefined();
  });
});

describe('moveTask', () => {
  function board(initial: Task[]) {
    let tasks = initial;
    const saving: (string | null)[] = [];
    const errors: string[] = [];
    const steps = {
      setTasks: (change: (list: Task[]) => Task[]) => {
        tasks = change(tasks);
      },
      setSaving: (id: string | null) => saving.push(id),
      setError: (text: string) => errors.push(text),
      updateTask: vi.fn<(id: string, changes: { status: TaskStatus }) => Promise<Task>>(),
      now: () => 500,
    };
    return { steps, saving, errors, tasks: () => tasks };
  }

  it('shows the move at once and keeps what the service answers', async () => {
    const original = task();
    const { steps, saving, tasks } = board([original]);
    let release: (stored: Task) => void = () => undefined;
    steps.updateTask.mockReturnValue(new Promise<Task>((resolve) => (release = resolve)));
    const moving = moveTask(original, 'done', true, steps);
    expect(tasks()[0]).toMatchObject({ status: 'done', updatedAt: 500 });
    expect(saving).toEqual(['t1']);
    release({ ...original, status: 'done', updatedAt: 900 });
    await moving;
    expect(tasks()[0]).toMatchObject({ status: 'done', updatedAt: 900 });
    expect(steps.updateTask).toHaveBeenCalledWith('t1', { status: 'done' });
    expect(saving).toEqual(['t1', null]);
  });

  it.each([
    [new Error('Só administradores podem alterá-la.'), 'Só administradores podem alterá-la.'],
    ['not an error', 'Não foi possível mover a tarefa'],
  ])('puts the card back as it was when the service refuses (%s)', async (failure, shown) => {
    const original = task({ status: 'blocked', updatedAt: 7 });
    const { steps, saving, errors, tasks } = board([task({ id: 'other' }), original]);
    steps.updateTask.mockRejectedValue(failure);
    await moveTask(original, 'in_progress', true, steps);
    expect(tasks()[1]).toEqual(original);
    expect(errors.at(-1)).toBe(shown);
    expect(saving).toEqual(['t1', null]);
  });

  it.each([
    ['the user may not change it', 'done', false],
    ['the status is the same', 'open', true],
  ] as const)('does nothing when %s', async (_why, status, allowed) => {
    const original = task();
    const { steps, saving, tasks } = board([original]);
    await moveTask(original, status, allowed, steps);
    expect(steps.updateTask).not.toHaveBeenCalled();
    expect(tasks()).toEqual([original]);
    expect(saving).toEqual([]);
  });
});
