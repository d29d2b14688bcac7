import { useState, type FormEvent } from 'react';
import type { Task, TaskPriority, TaskStatus, User } from '../../service/records';
import { Dialog } from '../../kit/Dialog';
import { ChoiceField, type Choice } from '../../kit/fields';
import { errorText, fromDateTimeInput, PRIORITY, STATUS, toDateTimeInput } from './taskRules';

const STATUS_CHOICES: readonly Choice<TaskStatus>[] = STATUS.map(({ key, label }) => ({
  value: key,
  label,
}));
const PRIORITY_CHOICES: readonly Choice<TaskPriority>[] = PRIORITY.map(({ key, label }) => ({
  value: key,
  label,
}));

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
          <ChoiceField
            label="Status"
            value={status}
            choices={STATUS_CHOICES}
            onChange={setStatus}
          />
        )}
        <ChoiceField
          label="Prioridade"
          value={priority}
          choices={PRIORITY_CHOICES}
          onChange={setPriority}
        />
        <ChoiceField
          label="Responsável"
          value={assigneeId}
          choices={[
            { value: '', label: 'Sem responsável' },
            ...users.map((user) => ({ value: user.id, label: user.name })),
          ]}
          onChange={setAssigneeId}
        />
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
