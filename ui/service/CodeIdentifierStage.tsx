import {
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
        name="code-email"
        placeholder="voce@empresa.com.br"
        autoFocus
        value={state.codeEmail}
        onChange={(value) => {
          actions.edit('codeEmail', value);
        }}
      />
      <SubmitButton busy={state.busy} label="Continuar" busyLabel="Procurando conta…" />
      <p className="signin-foot">Prefere a senha? Volte ao login normal.</p>
      <BackButton label="Voltar" onClick={actions.backToCredentials} />
    </StageForm>
  );
}
