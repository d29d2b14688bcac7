import type { Task, TaskPriority, TaskStatus, User } from '../../service/records';
import { isAdmin } from '../../workspace/access';

/** The board's columns, in order. */
export const KANBAN_COLUMNS: readonly { key: TaskStatus; label: string }[] = [
  { key: 'open', label: 'Aberta' },
  { key: 'in_progress', label: 'Em andamento' },
  { key: 'blocked', label: 'Bloqueada' },
  { key: 'done', label: 'Concluída' },
];

/** The editor's status choices: the columns, then "cancelled". */
export const STATUS: readonly { key: TaskStatus; label: string }[] = [
  ...KANBAN_COLUMNS,
  { key: 'cancelled', label: 'Cancelada' },
];

export const PRIORITY: readonly { key: TaskPriority; label: string }[] = [
  { key: 'low', label: 'Baixa' },
  { key: 'normal', label: 'Normal' },
  { key: 'high', label: 'Alta' },
  { key: 'urgent', label: 'Urgente' },
];

export function priorityLabel(priority: TaskPriority): string {
  return PRIORITY.find((entry) => entry.key === priority)?.label ?? priority;
}

/** An administrator, the task's creator or its assignee. */
export function mayChangeTask(task: Task, me: Pick<User, 'id' | 'roles'>): boolean {
  if (isAdmin(me.roles)) return true;
  // An empty id (an unassigned task, a user not yet known) matches nobody.
  return me.id !== '' && (task.createdBy === me.id || task.assigneeId === me.id);
}

export function mayDeleteTask(task: Task, me: Pick<User, 'id'>): boolean {
  return me.id !== '' && task.createdBy === me.id;
}

/** Past its due time and not done. */
export function isOverdue(task: Pick<Task, 'dueAt' | 'status'>, now: number): boolean {
  return task.dueAt !== null && task.dueAt < now && task.status !== 'done';
}

/** Each column's tasks in the order the service sent them; cancelled tasks are not on the board. */
export function boardColumns(tasks: readonly Task[]): Record<TaskStatus, Task[]> {
  const columns: Record<TaskStatus, Task[]> = {
    open: [],
    in_progress: [],
    blocked: [],
    done: [],
    cancelled: [],
  };
  for (const task of tasks) if (task.status !== 'cancelled') columns[task.status].push(task);
  return columns;
}

/** The assignee's name, "Responsável" for someone not in the list, or "Sem responsável". */
export function assigneeLabel(task: Pick<Task, 'assigneeId'>, users: readonly User[]): string {
  if (!task.assigneeId) return 'Sem responsável';
  return users.find((user) => user.id === task.assigneeId)?.name ?? 'Responsável';
}

const pad = (value: number) => String(value).padStart(2, '0');

/** The local date-time text of a date-time field, or "" for nothing. */
export function toDateTimeInput(ms: number | null | undefined): string {
  if (ms === null || ms === undefined) return '';
  const date = new Date(ms);
  if (Number.isNaN(date.getTime())) return '';
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(
    date.getHours(),
  )}:${pad(date.getMinutes())}`;
}

/** Epoch milliseconds of a date-time field's local text; nothing when empty or unreadable. */
export function fromDateTimeInput(text: string): number | undefined {
  if (!text) return undefined;
  const ms = new Date(text).getTime();
  return Number.isNaN(ms) ? undefined : ms;
}

/** Day, month, year and time in the pt-BR format. */
export function dateTimeText(ms: number): string {
  return new Date(ms).toLocaleString('pt-BR', {
    day: '2-digit',
    month: '2-digit',
    year: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
}

export function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export interface MoveSteps {
  /** Replaces the local list. */
  setTasks: (change: (tasks: Task[]) => Task[]) => void;
  setSaving: (taskId: string | null) => void;
  setError: (text: string) => void;
  updateTask: (taskId: string, changes: { status: TaskStatus }) => Promise<Task>;
  now: () => number;
}

/**
 * Moves a task to another column: at once on screen, then on the service; a refusal puts the task back as
 * it was. Nothing happens when the user may not change it or the status is the same.
 */
export async function moveTask(
  task: Task,
  status: TaskStatus,
  allowed: boolean,
  steps: MoveSteps,
): Promise<void> {
  if (!allowed || task.status === status) return;
  const replace = (next: Task) =>
    steps.setTasks((tasks) => tasks.map((entry) => (entry.id === next.id ? next : entry)));
  steps.setError('');
  steps.setSaving(task.id);
  replace({ ...task, status, updatedAt: steps.now() });
  try {
    replace(await steps.updateTask(task.id, { status }));
  } catch (error) {
    replace(task);
    steps.setError(errorText(error, 'Não foi possível mover a tarefa'));
  } finally {
    steps.setSaving(null);
  }
}
