import { useState, type FormEvent } from 'react';
import type { Task, TaskPriority, TaskStatus, User } from '../../service/records';
import { Dialog } from '../../kit/Dialog';
import { errorText, fromDateTimeInput, PRIORITY, STATUS, toDateTimeInput } from './taskRules';

/** What the editor hands over on saving. */
export interface EditedTask {
  title: string;
  description: string;
  status: TaskStatus;
  priority: TaskPriority;
  /** Empty for nobody. */
  assigneeId: string;
  dueAt?: number;
}

interface Props {
  task?: Task;
  users: readonly User[];
  defaultAssigneeId: string;
  onClose: () => void;
  onSave: (edited: EditedTask) => Promise<void>;
}

export function TaskEditor({ task, users, defaultAssigneeId, onClose, onSave }: Props) {
  const [title, setTitle] = useState(task?.title ?? '');
  const [description, setDescription] = useState(task?.description ?? '');
  const [status, setStatus] = useState<TaskStatus>(task?.status ?? 'open');
  const [priority, setPriority] = useState<TaskPriority>(task?.priority ?? 'normal');
  const [assigneeId, setAssigneeId] = useState(task?.assigneeId || defaultAssigneeId);
  const [dueAt, setDueAt] = useState(toDateTimeInput(task?.dueAt));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');

  const close = () => {
    if (!saving) onClose();
  };

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!title.trim()) {
      setError('Informe o título da tarefa.');
      return;
    }
    setError('');
    setSaving(true);
    try {
      await onSave({
        title: title.trim(),
        description: description.trim(),
        status,
        priority,
        assigneeId,
        dueAt: fromDateTimeInput(dueAt),
      });
    } catch (failure) {
      setError(errorText(failure, 'Não foi possível salvar a tarefa'));
      setSaving(false);
    }
  };

  return (
    <Dialog title={task ? 'Editar tarefa' : 'Nova tarefa'} onClose={close} className="task-editor">
      <form onSubmit={(event) => void save(event)}>
        <label>
          Título
          <input
            value={title}
            maxLength={240}
            onChange={(event) => {
              setTitle(event.target.value);
            }}
          />
        </label>
        <label>
          Descrição
          <textarea
            value={description}
            maxLength={10000}
            placeholder="Detalhes, critérios ou observações"
            onChange={(event) => {
              setDescription(event.target.value);
            }}
          />
        </label>
        {task && (
          <label>
            Status
            <select
              value={status}
              onChange={(event) => {
                setStatus(event.target.value as TaskStatus);
              }}
            >
              {STATUS.map((entry) => (
                <option key={entry.key} value={entry.key}>
                  {entry.label}
                </option>
              ))}
            </select>
          </label>
        )}
        <label>
          Prioridade
          <select
            value={priority}
            onChange={(event) => {
              setPriority(event.target.value as TaskPriority);
            }}
          >
            {PRIORITY.map((entry) => (
              <option key={entry.key} value={entry.key}>
                {entry.label}
              </option>
            ))}
          </select>
        </label>
        <label>
          Responsável
          <select
            value={assigneeId}
            onChange={(event) => {
              setAssigneeId(event.target.value);
            }}
          >
            <option value="">Sem responsável</option>
            {users.map((user) => (
              <option key={user.id} value={user.id}>
                {user.name}
              </option>
            ))}
          </select>
        </label>
        <label>
          Prazo
          <input
            type="datetime-local"
            value={dueAt}
            onChange={(event) => {
              setDueAt(event.target.value);
            }}
          />
        </label>
        {error && (
          <p className="task-editor-error" role="alert">
            {error}
          </p>
        )}
        <div className="task-editor-actions">
          <button type="button" disabled={saving} onClick={close}>
            Cancelar
          </button>
          <button type="submit" className="primary" disabled={saving}>
            {saving ? 'Salvando...' : task ? 'Salvar alterações' : 'Criar tarefa'}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
