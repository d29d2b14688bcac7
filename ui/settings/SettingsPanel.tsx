import { useEffect, useId, useRef, useState } from 'react';
import { NOTIFICATION_SOUNDS, previewSound, RINGTONES } from '../attention/sounds';
import { useActions, useMe, useSession } from '../workspace/AppProvider';
import { Avatar } from '../kit/Avatar';
import { CloseButton } from '../kit/CloseButton';
import { keepTabInside } from '../kit/keepTabInside';
import { useEscape } from '../kit/useEscape';
import { accountSecurity } from '../workspace/people/accountSecurity';
import { EditProfileModal } from '../workspace/people/EditProfileModal';
import { TwoFactorModal } from '../workspace/people/TwoFactorModal';
import { prefs, usePrefs } from '../workspace/prefs';
import { getAppVersion } from '../desktop/bridge';
import type { Density, Theme } from '../desktop/config';
import { requestUpdateCheck } from '../desktop/updateCheck';
import type { MenuItem } from './menuItems';
import { Segments, SettingRow, SoundRow, Toggle } from './SettingRows';
import './SettingsPanel.css';

export const ACCENTS = [
  '#5b6bff',
  '#0a84ff',
  '#bf5af2',
  '#ff6b9d',
  '#30d158',
  '#ff9f0a',
  '#ff453a',
];

const THEMES: readonly [Theme, string][] = [
  ['light', 'Claro'],
  ['dark', 'Escuro'],
  ['system', 'Sistema'],
];

const DENSITIES: readonly [Density, string][] = [
  ['comfortable', 'Confortável'],
  ['compact', 'Compacta'],
];

const FALLBACK_VERSION = '0.1.0';

const TWO_FACTOR_TEXT = {
  unknown: 'Verificando o status da sua conta…',
  on: 'Ativa: o login pede um código do seu app autenticador.',
  off: 'Desativada: sua conta entra apenas com a senha ou código de acesso.',
} as const;

type TwoFactorStatus = keyof typeof TWO_FACTOR_TEXT;

function useTwoFactorStatus(): [TwoFactorStatus, (status: TwoFactorStatus) => void] {
  const [status, setStatus] = useState<TwoFactorStatus>('unknown');
  useEffect(() => {
    let current = true;
    accountSecurity
      .twoFactorStatus()
      .then(({ enabled }) => {
        if (current) setStatus(enabled ? 'on' : 'off');
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, []);
  return [status, setStatus];
}

function useAppVersion(): string {
  const [version, setVersion] = useState(FALLBACK_VERSION);
  useEffect(() => {
    let current = true;
    void getAppVersion().then((answer) => {
      if (current && answer) setVersion(answer);
    });
    return () => {
      current = false;
    };
  }, []);
  return version;
}

/** Every user setting in one overlay; changes apply at once. */
interface Props {
  /** The modules this user may open, whether hidden or not, in the order of the list. */
  menuItems: readonly MenuItem[];
  onClose: () => void;
}

export default function SettingsPanel({ menuItems, onClose }: Props) {
  const config = useSession((state) => state.config);
  const autostartError = useSession((state) => state.autostartError);
  const me = useMe();
  const store = useActions();
  const { hiddenModules } = usePrefs();
  const [twoFactor, setTwoFactor] = useTwoFactorStatus();
  const [profileOpen, setProfileOpen] = useState(false);
  const [twoFactorOpen, setTwoFactorOpen] = useState(false);
  const version = useAppVersion();
  const panelRef = useRef<HTMLDivElement>(null);
  const headingId = useId();
  // Only on opening: the shell hands a new onClose on every change, which must not pull the focus
  // away from the control just used.
  useEffect(() => {
    panelRef.current?.focus();
  }, []);

  useEscape(onClose);

  const configToggle = (
    t: string,
    d: string,
    key: 'notificationPreview' | 'soundEnabled' | 'sendOnEnter',
  ) => (
    <Toggle
      t={t}
      d={d}
      on={config[key]}
      onChange={(on) => {
        store.updateConfig({ [key]: on });
      }}
    />
  );

  const sound = (t: string, key: 'messageSound' | 'callSound' | 'meetingSound') => (
    <SoundRow
      t={t}
      value={config[key]}
      options={key === 'callSound' ? RINGTONES : NOTIFICATION_SOUNDS}
      disabled={!config.soundEnabled}
      onPreview={previewSound}
      onChange={(id) => {
        store.updateConfig({ [key]: id });
      }}
    />
  );

  return (
    <div className="settings-backdrop" onMouseDown={onClose}>
      <div
        ref={panelRef}
        className="settings-panel"
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        tabIndex={-1}
        onMouseDown={(event) => {
          event.stopPropagation();
        }}
        onKeyDown={(event) => {
          keepTabInside(event, panelRef.current);
        }}
      >
        <header className="settings-head">
          <h2 id={headingId}>Configurações</h2>
          <CloseButton className="settings-icon-button" onClose={onClose} />
        </header>

        <section className="settings-profile">
          <Avatar user={me} size={52} />
          <div>
            <strong>{me.name}</strong>
            <span>{[me.email, me.role].filter(Boolean).join(' · ')}</span>
          </div>
          <button
            type="button"
            className="btn"
            onClick={() => {
              setProfileOpen(true);
            }}
          >
            Editar perfil
          </button>
        </section>

        <section aria-labelledby={`${headingId}-look`}>
          <h3 id={`${headingId}-look`}>Aparência</h3>
          <SettingRow t="Tema" d="Escolha entre claro, escuro ou seguir o sistema.">
            <Segments
              label="Tema"
              value={config.theme}
              choices={THEMES}
              onChange={(theme) => {
                store.updateConfig({ theme });
              }}
            />
          </SettingRow>
          <SettingRow t="Cor de destaque" d="Personalize a cor principal da interface.">
            <div className="settings-accents" role="group" aria-label="Cor de destaque">
              {ACCENTS.map((accent) => (
                <button
                  key={accent}
                  type="button"
                  className="settings-accent"
                  style={{ background: accent }}
                  title={`Usar a cor ${accent}`}
                  aria-label={`Usar a cor ${accent}`}
                  aria-pressed={config.accent === accent}
                  onClick={() => {
                    store.updateConfig({ accent });
                  }}
                />
              ))}
            </div>
          </SettingRow>
          <SettingRow t="Densidade da lista" d="Compacta exibe mais itens na tela.">
            <Segments
              label="Densidade da lista"
              value={config.density}
              choices={DENSITIES}
              onChange={(density) => {
                store.updateConfig({ density });
              }}
            />
          </SettingRow>
        </section>

        <section aria-labelledby={`${headingId}-alerts`}>
          <h3 id={`${headingId}-alerts`}>Notificações</h3>
          {configToggle(
            'Prévia do conteúdo',
            'Mostrar trecho da mensagem nas notificações.',
            'notificationPreview',
          )}
          {configToggle(
            'Sons',
            'Tocar sons para mensagens, chamadas e lembretes de reunião.',
            'soundEnabled',
          )}
          {sound('Som de mensagem', 'messageSound')}
          {sound('Toque de chamada', 'callSound')}
          {sound('Som de reunião', 'meetingSound')}
          <Toggle
            t="Iniciar com o sistema"
            d="Abrir o Korvel ao ligar o computador."
            on={config.launchAtLogin}
            onChange={(on) => void store.setLaunchAtLogin(on)}
          />
          {autostartError && (
            <p className="settings-error" role="alert">
              {autostartError}
            </p>
          )}
        </section>

        <section aria-labelledby={`${headingId}-messages`}>
          <h3 id={`${headingId}-messages`}>Mensagens</h3>
          {configToggle(
            'Enviar com Enter',
            'Enter envia a mensagem; Shift+Enter quebra linha. Desligado, usa ⌘/Ctrl+Enter.',
            'sendOnEnter',
          )}
        </section>

        {menuItems.length > 0 && (
          <section aria-labelledby={`${headingId}-menus`}>
            <h3 id={`${headingId}-menus`}>Menus</h3>
            {menuItems.map((item) => (
              <Toggle
                key={item.key}
                t={`Exibir ${item.t}`}
                d={item.d}
                on={!hiddenModules.includes(item.key)}
                onChange={(on) => {
                  prefs.setModuleHidden(item.key, !on);
                }}
              />
            ))}
          </section>
        )}

        <section aria-labelledby={`${headingId}-security`}>
          <h3 id={`${headingId}-security`}>Segurança</h3>
          <SettingRow t="Verificação em duas etapas" d={TWO_FACTOR_TEXT[twoFactor]}>
            <button
              type="button"
              className="btn"
              disabled={twoFactor === 'unknown'}
              onClick={() => {
                setTwoFactorOpen(true);
              }}
            >
              {twoFactor === 'on' ? 'Gerenciar' : 'Ativar'}
            </button>
          </SettingRow>
        </section>

        <section aria-labelledby={`${headingId}-updates`}>
          <h3 id={`${headingId}-updates`}>Atualizações</h3>
          <SettingRow
            t="Atualização automática"
            d="O app verifica e avisa quando uma nova versão estiver disponível."
          >
            <button type="button" className="btn" onClick={requestUpdateCheck}>
              Verificar agora
            </button>
          </SettingRow>
        </section>

        <button type="button" className="settings-signout" onClick={() => void store.logout()}>
          <span className="settings-row-title">Sair da conta</span>
          <span className="settings-row-desc">
            Encerra a sessão e remove o token deste dispositivo.
          </span>
        </button>

        <footer className="settings-footer">Korvel {version}</footer>
        {profileOpen && (
          <EditProfileModal
            onClose={() => {
              setProfileOpen(false);
            }}
          />
        )}
        {twoFactorOpen && (
          <TwoFactorModal
            enabled={twoFactor === 'on'}
            onChanged={(enabled) => {
              setTwoFactor(enabled ? 'on' : 'off');
            }}
            onClose={() => {
              setTwoFactorOpen(false);
            }}
          />
        )}
      </div>
    </div>
  );
}
