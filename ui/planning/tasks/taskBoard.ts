import { client } from '../../service/client';
import type { SavedMessage, ScheduledMessage, Task, TaskStatus } from '../../service/records';
import type { EditedTask } from './TaskEditor';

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
