import { apiGet, apiPost } from '../http';
import type { Task, TaskPriority, TaskStatus } from '../records';
import { postNothing } from './post';
import { withQuery } from './query';

export interface TaskFilter {
  status?: TaskStatus;
  mine?: boolean;
}

/** From the editor, or from a message (`channelId`, `sourceMessageId`). */
export interface NewTask {
  title: string;
  description?: string;
  priority?: TaskPriority;
  assigneeId?: string;
  dueAt?: number | null;
  channelId?: string;
  sourceMessageId?: string;
}

export interface TaskChanges {
  title?: string;
  description?: string;
  status?: TaskStatus;
  priority?: TaskPriority;
  assigneeId?: string;
  dueAt?: number | null;
}

const taskPath = (taskId: string) => `/api/korvel/tasks/${taskId}`;

export const tasks = {
  listTasks: (filter: TaskFilter = {}) =>
    apiGet<Task[]>(
      withQuery('/api/korvel/tasks', {
        status: filter.status,
        mine: filter.mine ? 1 : undefined,
      }),
    ),
  createTask: (task: NewTask) => apiPost<Task>('/api/korvel/tasks', task),
  updateTask: (taskId: string, changes: TaskChanges) => apiPost<Task>(taskPath(taskId), changes),
  deleteTask: (taskId: string) => postNothing(`${taskPath(taskId)}/delete`),
};
