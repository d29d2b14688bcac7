import { lazy, Suspense, useEffect, useMemo, useState } from 'react';
import { TitleBar } from '../../desktop/TitleBar';
import { useStore } from '../AppProvider';
import { UserInfoModal } from '../people/UserInfoModal';
import { usePrefs } from '../prefs';
import { CommandPalette } from './CommandPalette';
import { ConnectivityBanner } from './ConnectivityBanner';
import { ModuleView } from './ModuleView';
import { PresenceMenu } from './PresenceMenu';
import { Rail } from './Rail';
import { effectiveModule, railEntries, shownModules, unreadBadges } from './railModel';
import { useFocusReturn } from './useFocusReturn';
import { useActivityBadge, useQueueBadge } from './useRailBadges';
import './Shell.css';

const loadSettingsPanel = () => import('../../desktop/settings/SettingsPanel');
const SettingsPanel = lazy(loadSettingsPanel);

/** The main window's frame once the user is signed in. */
export function Shell() {
  const store = useStore();
  const { hiddenModules } = usePrefs();
  const [presenceOpen, setPresenceOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  useFocusReturn(presenceOpen);
  useFocusReturn(settingsOpen);
  useFocusReturn(store.paletteOpen);
  // Fetched once the frame is up, so the panel opens without waiting for its code.
  useEffect(() => {
    loadSettingsPanel().catch(() => undefined);
  }, []);

  const shown = useMemo(() => shownModules(store.me, hiddenModules), [store.me, hiddenModules]);
  const activity = useActivityBadge();
  const queue = useQueueBadge(shown.has('atendimento_formandos'));
  const module = effectiveModule(store.module, shown);
  const entries = useMemo(
    () =>
      railEntries(shown, module, {
        ...unreadBadges(store.channels),
        activity,
        atendimento_formandos: queue,
      }),
    [shown, module, store.channels, activity, queue],
  );

  const select = (id: string) => {
    store.setModule(id);
    if (id === 'chat') store.clearActiveChannel();
  };

  return (
    <div className="shell">
      <TitleBar
        onSearch={() => {
          store.setPaletteOpen(true);
        }}
      />
      <ConnectivityBanner />
      <div className="shell-body">
        <Rail
          entries={entries}
          me={store.me}
          onSelect={select}
          onOpenSettings={() => {
            setSettingsOpen(true);
          }}
          onOpenPresence={() => {
            setPresenceOpen((open) => !open);
          }}
        />
        <main className="shell-module">
          <ModuleView module={module} />
        </main>
      </div>
      {presenceOpen && (
        <PresenceMenu
          onClose={() => {
            setPresenceOpen(false);
          }}
        />
      )}
      {settingsOpen && (
        <Suspense fallback={null}>
          <SettingsPanel
            onClose={() => {
              setSettingsOpen(false);
            }}
          />
        </Suspense>
      )}
      {store.infoUserId && (
        <UserInfoModal
          userId={store.infoUserId}
          onClose={store.closeUserInfo}
          onOpenPerson={store.openUserInfo}
        />
      )}
      {store.paletteOpen && (
        <CommandPalette
          onClose={() => {
            store.setPaletteOpen(false);
          }}
        />
      )}
    </div>
  );
}
