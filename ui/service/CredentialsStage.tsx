import { PasswordField } from './PasswordField';
import { EmailField, StageError, StageForm, SubmitButton } from './signInParts';
import type { StageProps } from './stageProps';

export function CredentialsStage({ state, actions }: StageProps) {
  return (
    <StageForm onSubmit={actions.submitCredentials}>
      <StageError error={state.error} />
      <EmailField
        label="E-mail"
        field="username"
        autoFocus={state.username === ''}
        state={state}
        actions={actions}
      />
      <PasswordField
        label="Senha"
        name="password"
        autoComplete="current-password"
        placeholder="••••••••"
        autoFocus={state.username !== ''}
        value={state.password}
        onChange={(value) => {
          actions.edit('password', value);
        }}
      />
      <div className="signin-row">
        <label className="checkbox">
          <input
            type="checkbox"
            checked={state.remember}
            onChange={(event) => {
              actions.setRemember(event.target.checked);
            }}
          />
          <span>Manter conectado</span>
        </label>
        <button type="button" className="link-button" onClick={actions.openForgot}>
          Esqueci a senha
        </button>
      </div>
      <SubmitButton busy={state.busy} label="Entrar" busyLabel="Entrando…" />
      <div className="signin-separator">
        <span>ou</span>
      </div>
      <button type="button" className="btn signin-alternative" onClick={actions.openCode}>
        Entrar com código
      </button>
    </StageForm>
  );
}
