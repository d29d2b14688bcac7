import { client } from '../../service/client';
import type { SavedMessage, ScheduledMessage, Task, TaskStatus } from '../../service/records';
import type { PaletteEntry } from '../../workspace/moduleManifest';
import type { EditedTask } from './TaskEditor';
import { STATUS } from './taskRules';

export interface BoardLists {
  tasks: Task[];
  saved: SavedMessage[];
  scheduled: ScheduledMessage[];
}

/** The three tabs' lists, asked for together; fails when any of them fails. */
export async function loadBoard(mine: boolean): Promise<BoardLists> {
  const [tasks, saved, scheduled] = await Promise.all([
    client.listTasks({ mine }),
    client.listSavedMessages(),
    client.listScheduledMessages(),
  ]);
  return { tasks, saved, scheduled };
}

/** Every task the user may see, as palette entries: the title, then its status and due date. */
export async function taskEntries(): Promise<PaletteEntry[]> {
  const tasks = await client.listTasks();
  return tasks.map((task) => ({
    id: task.id,
    title: task.title,
    subtitle: [
      STATUS.find((entry) => entry.key === task.status)?.label,
      task.dueAt ? new Date(task.dueAt).toLocaleDateString('pt-BR') : undefined,
    ]
      .filter(Boolean)
      .join(' · '),
  }));
}

/** A task chosen elsewhere, looked for among every task the user may see (the board may show only theirs). */
export async function findTask(taskId: string): Promise<Task | undefined> {
  return (await client.listTasks()).find((task) => task.id === taskId);
}

export const onTasksChanged = (reload: () => void): (() => void) => client.onTasksChanged(reload);

export const changeTaskStatus = (taskId: string, status: TaskStatus): Promise<Task> =>
  client.updateTask(taskId, { status });

/** An existing task gets every field; a new one only what was filled in (the service starts it "open"). */
export async function saveTask(existing: Task | undefined, edited: EditedTask): Promise<void> {
  if (existing) {
    await client.updateTask(existing.id, { ...edited, dueAt: edited.dueAt ?? null });
    return;
  }
  await client.createTask({
    title: edited.title,
    description: edited.description,
    priority: edited.priority,
    ...(edited.assigneeId ? { assigneeId: edited.assigneeId } : {}),
    ...(edited.dueAt !== undefined ? { dueAt: edited.dueAt } : {}),
  });
}

/** Delete, unsave and cancel failures are not shown: the reload that follows tells what is left. */
export const deleteTask = (taskId: string): Promise<void> =>
  client.deleteTask(taskId).then(
    () => undefined,
    () => undefined,
  );
export const unsaveMessage = (messageId: string): Promise<void> =>
  client.setMessageSaved(messageId, false).then(
    () => undefined,
    () => undefined,
  );
export const cancelScheduled = (id: string): Promise<void> =>
  client.cancelScheduledMessage(id).then(
    () => undefined,
    () => undefined,
  );
