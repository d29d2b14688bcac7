import {
  ACCOUNT_EMAIL_PLACEHOLDER,
  BackButton,
  EmailField,
  StageError,
  StageForm,
  StageHead,
  SubmitButton,
} from './signInParts';
import type { StageProps } from './stageProps';

export function RecoveryStage({ state, actions }: StageProps) {
  if (state.recoveryAnswer) {
    return (
      <div className="signin-form" role="status">
        <StageHead title="Verifique seu e-mail">{state.recoveryAnswer}</StageHead>
        <button
          type="button"
          autoFocus
          className="btn btn-primary signin-submit"
          onClick={actions.backToCredentials}
        >
          Voltar ao login
        </button>
      </div>
    );
  }
  return (
    <StageForm onSubmit={actions.submitRecovery}>
      <StageHead title="Recuperar senha">
        Informe o e-mail da sua conta e enviaremos as instruções para redefinir sua senha.
      </StageHead>
      <StageError error={state.error} />
      <EmailField
        label="E-mail corporativo"
        field="recoveryEmail"
        placeholder={ACCOUNT_EMAIL_PLACEHOLDER}
        autoFocus
        state={state}
        actions={actions}
      />
      <SubmitButton busy={state.busy} label="Enviar instruções" busyLabel="Enviando…" />
      <BackButton label="Voltar ao login" onClick={actions.backToCredentials} />
    </StageForm>
  );
}
