import { channelMeta } from './codeChannels';
import { BackButton, StageError, StageHead } from './signInParts';
import type { StageProps } from './stageProps';

export function CodeChannelStage({ state, actions }: StageProps) {
  return (
    <div className="signin-form">
      <StageHead title="Onde enviamos o código?">
        Escolha por onde você quer receber os 9 dígitos.
      </StageHead>
      <StageError error={state.error} />
      <ul className="signin-channels">
        {state.options.map((option, index) => {
          const meta = channelMeta(option.type);
          return (
            <li key={option.type}>
              <button
                type="button"
                className="signin-channel"
                autoFocus={index === 0}
                disabled={state.busy}
                onClick={() => {
                  actions.chooseChannel(option.type);
                }}
              >
                <strong>{meta.label}</strong>
                <span>{option.masked || meta.hint}</span>
              </button>
            </li>
          );
        })}
      </ul>
      <p className="signin-foot">O código expira em 10 minutos.</p>
      <BackButton label="Voltar" onClick={actions.backToCodeId} />
    </div>
  );
}
