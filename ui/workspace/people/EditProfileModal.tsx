import { useRef, useState, type ChangeEvent } from 'react';
import { accountSecurity } from './accountSecurity';
import '../../service/fields.css';
import { PasswordField } from '../../service/PasswordField';
import { failureMessage } from '../../service/signInRules';
import { useActions, useMe } from '../AppProvider';
import { Avatar } from '../../kit/Avatar';
import { Dialog } from '../../kit/Dialog';
import { OpenSessions } from './OpenSessions';
import {
  avatarProblem,
  canSave,
  phoneChanged,
  previewName,
  profileChanges,
  profileFormOf,
  saveProblem,
  type ProfileForm,
} from './profileForm';

function TextField({
  label,
  value,
  onChange,
  placeholder,
  autoComplete,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  autoComplete: string;
}) {
  return (
    <label className="field">
      <span className="field-label">{label}</span>
      <input
        value={value}
        placeholder={placeholder}
        autoComplete={autoComplete}
        onChange={(event) => {
          onChange(event.target.value);
        }}
      />
    </label>
  );
}

/** The user's own name, phone and picture. */
export function EditProfileModal({ onClose }: { onClose: () => void }) {
  const me = useMe();
  const { updateMe, uploadAvatar } = useActions();
  const [start] = useState(() => profileFormOf(me));
  const [form, setForm] = useState<ProfileForm>(start);
  const [password, setPassword] = useState('');
  const [saving, setSaving] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState('');
  const chooser = useRef<HTMLInputElement>(null);

  const edit = (field: keyof ProfileForm) => (value: string) => {
    setForm((current) => ({ ...current, [field]: value }));
  };

  const pickPhoto = () => chooser.current?.click();
  const needsPassword = phoneChanged(start, form);

  const onPhoto = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Cleared so that choosing the same file again still counts as a choice.
    event.target.value = '';
    if (!file) return;
    const problem = avatarProblem(file);
    if (problem) {
      setError(problem);
      return;
    }
    setError('');
    setUploading(true);
    uploadAvatar(file)
      .catch((failure: unknown) => {
        setError(failureMessage(failure, 'Não foi possível enviar a foto.'));
      })
      .finally(() => {
        setUploading(false);
      });
  };

  const save = () => {
    const problem = saveProblem(form);
    if (problem) {
      setError(problem);
      return;
    }
    setError('');
    setSaving(true);
    const confirmed = needsPassword ? accountSecurity.confirmPassword(password) : Promise.resolve();
    confirmed
      .then(() => updateMe(profileChanges(form)))
      .then(onClose, (failure: unknown) => {
        setError(failureMessage(failure, 'Não foi possível salvar.'));
        setSaving(false);
      });
  };

  return (
    <Dialog title="Editar perfil" onClose={onClose} className="profile-dialog">
      <form
        className="profile-form"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <div className="profile-preview">
          <button
            type="button"
            className="profile-avatar"
            tabIndex={-1}
            aria-hidden="true"
            onClick={pickPhoto}
          >
            <Avatar user={me} size={72} presence={false} />
          </button>
          <div>
            <strong>{previewName(form, me.name)}</strong>
            <span>{me.role || me.email}</span>
            <button type="button" className="link-button" disabled={uploading} onClick={pickPhoto}>
              {uploading ? 'Enviando foto…' : 'Alterar foto'}
            </button>
          </div>
          <input
            ref={chooser}
            type="file"
            accept="image/*"
            hidden
            aria-label="Foto do perfil"
            onChange={onPhoto}
          />
        </div>
        {error && (
          <div className="signin-error" role="alert">
            {error}
          </div>
        )}
        <div className="profile-names">
          <TextField
            label="Nome"
            value={form.firstName}
            onChange={edit('firstName')}
            autoComplete="given-name"
          />
          <TextField
            label="Sobrenome"
            value={form.lastName}
            onChange={edit('lastName')}
            autoComplete="family-name"
          />
        </div>
        <TextField
          label="Telefone"
          value={form.phone}
          onChange={edit('phone')}
          placeholder="(00) 00000-0000"
          autoComplete="tel"
        />
        {needsPassword && (
          <>
            <PasswordField
              label="Senha da conta"
              name="current-password"
              autoComplete="current-password"
              value={password}
              onChange={setPassword}
            />
            <span className="field-hint">
              O telefone recebe códigos de acesso: confirme a mudança com a senha da conta.
            </span>
          </>
        )}
        <div className="field">
          <label className="field-label" htmlFor="profile-email">
            Email
          </label>
          <input
            id="profile-email"
            value={me.email ?? ''}
            readOnly
            aria-describedby="profile-email-hint"
          />
          <span id="profile-email-hint" className="field-hint">
            O email é a identidade da conta e não pode ser alterado aqui.
          </span>
        </div>
        {/* No screen here edits a position: the note names who does, not a place that is not there. */}
        <p className="field-hint">
          Cargo e departamento são definidos pela administração da organização.
        </p>
        <div className="dialog-actions">
          <button type="button" className="btn" onClick={onClose}>
            Cancelar
          </button>
          <button
            type="submit"
            className="btn btn-primary"
            disabled={!canSave(start, form, saving) || (needsPassword && !password.trim())}
          >
            {saving ? 'Salvando…' : 'Salvar'}
          </button>
        </div>
      </form>
      <OpenSessions />
    </Dialog>
  );
}
