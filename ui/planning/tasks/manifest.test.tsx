import { act, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Task } from '../../service/records';
import { renderInWorkspace } from '../../testing/workspace';
import { fakeService } from '../../testing/fakeService';
import { useActions } from '../../workspace/AppProvider';
import { tasksModule } from './manifest';
import TasksPanel from './TasksPanel';

const task = (id: string, title: string, changes: Partial<Task> = {}): Task => ({
  id,
  title,
  status: 'open',
  priority: 'normal',
  dueAt: null,
  assigneeId: '',
  createdBy: '1',
  updatedAt: 0,
  ...changes,
});

const TASKS = [
  task('t1', 'Revisar contrato do baile', {
    status: 'in_progress',
    dueAt: new Date(2026, 2, 14, 12).getTime(),
  }),
  task('t2', 'Fotos da colação', { assigneeId: '9' }),
];

describe('the tasks palette source', () => {
  it('offers every task by its title, with its status and due date', async () => {
    fakeService({ 'GET /api/korvel/tasks': { status: 200, body: TASKS } });
    expect(tasksModule.paletteSource?.group).toBe('Tarefas');
    expect(await tasksModule.paletteSource?.load()).toEqual([
      { id: 't1', title: 'Revisar contrato do baile', subtitle: 'Em andamento · 14/03/2026' },
      { id: 't2', title: 'Fotos da colação', subtitle: 'Aberta' },
    ]);
  });

  it('opens the board with the chosen task in its editor', async () => {
    let showItem: (module: string, id: string) => void = () => undefined;
    function Chooser() {
      showItem = useActions().showItem;
      return null;
    }
    renderInWorkspace(
      <>
        <Chooser />
        <TasksPanel />
      </>,
      {
        'GET /api/korvel/tasks': { status: 200, body: TASKS },
        'GET /api/korvel/saved-messages': { status: 200, body: [] },
        'GET /api/korvel/scheduled-messages': { status: 200, body: [] },
      },
    );
    act(() => {
      showItem('tasks', 't2');
    });
    const editor = await screen.findByRole('dialog', { name: 'Editar tarefa' });
    expect(editor).toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Título' })).toHaveValue('Fotos da colação');
  });
});
