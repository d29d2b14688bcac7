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

export function CodeIdentifierStage({ state, actions }: StageProps) {
  return (
    <StageForm onSubmit={actions.submitCodeIdentifier}>
      <StageHead title="Entrar com código">
        Informe o e-mail da sua conta. Enviamos um código de 9 dígitos e você entra sem digitar a
        senha.
      </StageHead>
      <StageError error={state.error} />
      <EmailField
        label="E-mail da conta"
        field="codeEmail"
        placeholder={ACCOUNT_EMAIL_PLACEHOLDER}
        autoFocus
        state={state}
        actions={actions}
      />
      <SubmitButton busy={state.busy} label="Continuar" busyLabel="Procurando conta…" />
      <p className="signin-foot">Prefere a senha? Volte ao login normal.</p>
      <BackButton label="Voltar" onClick={actions.backToCredentials} />
    </StageForm>
  );
}
