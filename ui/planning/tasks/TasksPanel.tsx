import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
} from 'react';
import type { SavedMessage, ScheduledMessage, Task, TaskStatus } from '../../service/records';
import {
  useActions,
  useConversations,
  useMe,
  useNavigation,
  usePeople,
} from '../../workspace/AppProvider';
import {
  cancelScheduled,
  changeTaskStatus,
  deleteTask,
  findTask,
  loadBoard,
  onTasksChanged,
  saveTask,
  unsaveMessage,
} from './taskBoard';
import { TaskEditor, type EditedTask } from './TaskEditor';
import {
  assigneeLabel,
  boardColumns,
  dateTimeText,
  errorText,
  isOverdue,
  KANBAN_COLUMNS,
  mayChangeTask,
  mayDeleteTask,
  moveTask,
  priorityLabel,
} from './taskRules';
import './tasks.css';

type Tab = 'tasks' | 'saved' | 'scheduled';

/** How far the pointer must go before a press becomes a drag. */
const DRAG_THRESHOLD_PX = 6;
const EDGE_PX = 64;
const SCROLL_STEP_PX = 18;
const PREVIEW_OFFSET_PX = 14;

interface Tracking {
  task: Task;
  startX: number;
  startY: number;
  dragging: boolean;
  over: TaskStatus | null;
  teardown: () => void;
}

export default function TasksPanel() {
  const users = usePeople((state) => state.users);
  const channels = useConversations((state) => state.channels);
  const teams = useConversations((state) => state.teams);
  const me = useMe();
  const itemToShow = useNavigation((state) => state.itemToShow);
  const { openChannel, setModule, itemShown } = useActions();
  const [tab, setTab] = useState<Tab>('tasks');
  const [tasks, setTasks] = useState<Task[]>([]);
  const [saved, setSaved] = useState<SavedMessage[]>([]);
  const [scheduled, setScheduled] = useState<ScheduledMessage[]>([]);
  const [mine, setMine] = useState(true);
  const [editing, setEditing] = useState<{ task?: Task } | null>(null);
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const [overColumn, setOverColumn] = useState<TaskStatus | null>(null);
  const [preview, setPreview] = useState<{ title: string; x: number; y: number } | null>(null);
  const [savingId, setSavingId] = useState<string | null>(null);
  const [error, setError] = useState('');
  // The time overdue cards are judged by, taken at each load.
  const [now, setNow] = useState(() => Date.now());
  const boardRef = useRef<HTMLDivElement>(null);
  const tracking = useRef<Tracking | null>(null);
  const justDragged = useRef<string | null>(null);

  const load = useCallback(
    () =>
      loadBoard(mine).then(
        (lists) => {
          setError('');
          setNow(Date.now());
          setTasks(lists.tasks);
          setSaved(lists.saved);
          setScheduled(lists.scheduled);
        },
        (failure: unknown) => {
          setError(errorText(failure, 'Falha ao carregar'));
        },
      ),
    [mine],
  );

  useEffect(() => {
    void load();
    return onTasksChanged(() => void load());
  }, [load]);

  // A task chosen in the palette opens in the editor, over the board's own list.
  const taskToShow = itemToShow?.module === 'tasks' ? itemToShow.id : null;
  useEffect(() => {
    if (!taskToShow) return;
    let current = true;
    findTask(taskToShow)
      .then((task) => {
        if (current && task) {
          setTab('tasks');
          setEditing({ task });
        }
      })
      .catch(() => undefined)
      .finally(itemShown);
    return () => {
      current = false;
    };
  }, [taskToShow, itemShown]);

  // Leaving the module while a card is tracked tears the tracking down.
  useEffect(() => () => tracking.current?.teardown(), []);

  const move = (task: Task, status: TaskStatus) =>
    moveTask(task, status, mayChangeTask(task, me), {
      setTasks,
      setSaving: setSavingId,
      setError,
      updateTask: (taskId, changes) => changeTaskStatus(taskId, changes.status),
      now: () => Date.now(),
    });

  const startTracking = (event: ReactPointerEvent, task: Task) => {
    if (event.button !== 0) return;
    if (!mayChangeTask(task, me) || savingId === task.id) return;
    if ((event.target as Element).closest('.task-card-footer')) return;
    tracking.current?.teardown();
    const onMove = (moved: PointerEvent) => {
      const current = tracking.current;
      if (!current) return;
      if (!current.dragging) {
        const distance = Math.hypot(moved.clientX - current.startX, moved.clientY - current.startY);
        if (distance < DRAG_THRESHOLD_PX) return;
        current.dragging = true;
        document.body.classList.add('task-dragging');
        setDraggedId(task.id);
      }
      moved.preventDefault();
      const board = boardRef.current;
      if (board) {
        const bounds = board.getBoundingClientRect();
        if (moved.clientX < bounds.left + EDGE_PX) board.scrollLeft -= SCROLL_STEP_PX;
        else if (moved.clientX > bounds.right - EDGE_PX) board.scrollLeft += SCROLL_STEP_PX;
      }
      const under = document.elementFromPoint(moved.clientX, moved.clientY);
      const column = under?.closest('[data-column]')?.getAttribute('data-column') ?? null;
      current.over = column as TaskStatus | null;
      setOverColumn(current.over);
      setPreview({
        title: task.title,
        x: moved.clientX + PREVIEW_OFFSET_PX,
        y: moved.clientY + PREVIEW_OFFSET_PX,
      });
    };
    const onUp = () => {
      const current = tracking.current;
      teardown();
      if (!current?.dragging) return;
      justDragged.current = task.id;
      setTimeout(() => {
        if (justDragged.current === task.id) justDragged.current = null;
      }, 0);
      if (current.over && current.over !== task.status) void move(task, current.over);
    };
    const teardown = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', teardown);
      document.body.classList.remove('task-dragging');
      tracking.current = null;
      setDraggedId(null);
      setOverColumn(null);
      setPreview(null);
    };
    tracking.current = {
      task,
      startX: event.clientX,
      startY: event.clientY,
      dragging: false,
      over: null,
      teardown,
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', teardown);
  };

  const openTitle = (task: Task) => {
    if (justDragged.current === task.id) {
      justDragged.current = null;
      return;
    }
    setEditing({ task });
  };

  const openConversation = (channelId: string) => {
    const inTeam = teams.some((team) => team.channelIds.includes(channelId));
    const channel = channels.find((entry) => entry.id === channelId);
    setModule(inTeam && channel?.type !== 'dm' ? 'teams' : 'chat');
    void openChannel(channelId);
  };

  const remove = async (task: Task) => {
    if (!window.confirm('Excluir esta tarefa?')) return;
    await deleteTask(task.id);
    await load();
  };

  const save = async (edited: EditedTask) => {
    await saveTask(editing?.task, edited);
    setEditing(null);
    await load();
  };

  const columns = boardColumns(tasks);

  return (
    <section className="tasks-panel" aria-label="Trabalho">
      <div className="tasks-tabs" role="tablist" aria-label="Trabalho">
        {(
          [
            ['tasks', 'Tarefas'],
            ['saved', 'Salvos'],
            ['scheduled', 'Agendadas'],
          ] as const
        ).map(([key, label]) => (
          <button
            key={key}
            type="button"
            role="tab"
            aria-selected={tab === key}
            onClick={() => {
              setTab(key);
            }}
          >
            {label}
          </button>
        ))}
      </div>
      {error && (
        <div className="tasks-error" role="alert">
          {error}
        </div>
      )}
      {tab === 'tasks' && (
        <>
          <div className="tasks-toolbar">
            <label>
              <input
                type="checkbox"
                role="switch"
                checked={mine}
                onChange={(event) => {
                  setMine(event.target.checked);
                }}
              />
              Minhas tarefas
            </label>
            <span className="tasks-hint">Arraste os cartões para mudar o status</span>
            <button
              type="button"
              className="primary"
              onClick={() => {
                setEditing({});
              }}
            >
              Nova tarefa
            </button>
          </div>
          <div className="tasks-board" ref={boardRef}>
            {KANBAN_COLUMNS.map((column) => (
              <section
                key={column.key}
                className={`tasks-column${overColumn === column.key ? ' is-over' : ''}`}
                data-column={column.key}
                aria-label={column.label}
              >
                <h3>
                  {column.label} <span>{columns[column.key].length}</span>
                </h3>
                {columns[column.key].length === 0 ? (
                  <p className="tasks-column-empty">Solte uma tarefa aqui</p>
                ) : (
                  columns[column.key].map((task) => {
                    const changeable = mayChangeTask(task, me);
                    const classes = [
                      'task-card',
                      `priority-${task.priority}`,
                      draggedId === task.id ? 'is-dragged' : '',
                      savingId === task.id ? 'is-saving' : '',
                    ].join(' ');
                    return (
                      <article
                        key={task.id}
                        className={classes}
                        aria-label={task.title}
                        onPointerDown={(event) => {
                          startTracking(event, task);
                        }}
                      >
                        <div className="task-card-head">
                          <button
                            type="button"
                            className="task-card-title"
                            disabled={!changeable}
                            title={changeable ? 'Editar tarefa' : task.title}
                            onClick={() => {
                              openTitle(task);
                            }}
                          >
                            {task.title}
                          </button>
                          {changeable && (
                            <span
                              className="task-card-grip"
                              title="Arrastar cartão"
                              aria-hidden="true"
                            >
                              ⠿
                            </span>
                          )}
                        </div>
                        {task.description && (
                          <p className="task-card-description">{task.description}</p>
                        )}
                        <div className="task-card-meta">
                          <span className="task-card-priority">{priorityLabel(task.priority)}</span>
                          <span>{assigneeLabel(task, users)}</span>
                          {task.dueAt !== null && (
                            <span
                              className={
                                isOverdue(task, now) ? 'task-card-due is-overdue' : 'task-card-due'
                              }
                            >
                              Prazo: {dateTimeText(task.dueAt)}
                            </span>
                          )}
                        </div>
                        <div className="task-card-footer">
                          {changeable && (
                            <button
                              type="button"
                              onClick={() => {
                                setEditing({ task });
                              }}
                            >
                              Editar tarefa
                            </button>
                          )}
                          {task.channelId && (
                            <button
                              type="button"
                              onClick={() => {
                                openConversation(task.channelId ?? '');
                              }}
                            >
                              Abrir conversa
                            </button>
                          )}
                          {mayDeleteTask(task, me) && (
                            <button type="button" onClick={() => void remove(task)}>
                              Excluir tarefa
                            </button>
                          )}
                        </div>
                      </article>
                    );
                  })
                )}
              </section>
            ))}
          </div>
          {preview && (
            <div
              className="task-drag-preview"
              style={{ left: preview.x, top: preview.y }}
              aria-hidden="true"
            >
              {preview.title}
            </div>
          )}
        </>
      )}
      {tab === 'saved' && (
        <ul className="tasks-list">
          {saved.length === 0 && <li className="tasks-list-empty">Nenhuma mensagem salva.</li>}
          {saved.map((entry) => (
            <li key={entry.messageId}>
              <button
                type="button"
                className="tasks-list-open"
                onClick={() => {
                  openConversation(entry.channelId);
                }}
              >
                <strong>{entry.authorName || entry.channelName}</strong>
                <span>{entry.text || 'Mensagem com anexo'}</span>
                <small>
                  {entry.channelName} · {dateTimeText(entry.ts)}
                </small>
              </button>
              <button type="button" onClick={() => void unsaveMessage(entry.messageId).then(load)}>
                Remover dos salvos
              </button>
            </li>
          ))}
        </ul>
      )}
      {tab === 'scheduled' && (
        <ul className="tasks-list">
          {scheduled.length === 0 && (
            <li className="tasks-list-empty">Nenhuma mensagem agendada.</li>
          )}
          {scheduled.map((entry) => (
            <li key={entry.id}>
              <div className="tasks-list-entry">
                <strong>{entry.channelName}</strong>
                <span>{entry.text}</span>
                <small>
                  {dateTimeText(entry.scheduledAt)} · {entry.status}
                </small>
              </div>
              {entry.status === 'pending' && (
                <button type="button" onClick={() => void cancelScheduled(entry.id).then(load)}>
                  Cancelar
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      {editing && (
        <TaskEditor
          task={editing.task}
          users={users}
          defaultAssigneeId={mine ? me.id : ''}
          onClose={() => {
            setEditing(null);
          }}
          onSave={save}
        />
      )}
    </section>
  );
}
