import { lazy, Suspense, useEffect, useMemo, useState } from 'react';
import { TitleBar } from '../desktop/TitleBar';
import { useActions, useMe, useNavigation } from '../workspace/AppProvider';
import { UserInfoModal } from '../workspace/people/UserInfoModal';
import { usePrefs } from '../workspace/prefs';
import { CommandPalette } from './CommandPalette';
import { ConnectivityBanner } from './ConnectivityBanner';
import { ModuleView } from './ModuleView';
import { PresenceMenu } from './PresenceMenu';
import { Rail } from './Rail';
import { useRailBadges } from './RailBadges';
import { effectiveModule, HOME, railEntries, settingsRows, shownModules } from './railModel';
import { useFocusReturn } from './useFocusReturn';
import './Shell.css';

const loadSettingsPanel = () => import('../settings/SettingsPanel');
const SettingsPanel = lazy(loadSettingsPanel);

/** The main window's frame once the user is signed in. */
export function Shell() {
  const me = useMe();
  const chosen = useNavigation((state) => state.module);
  const paletteOpen = useNavigation((state) => state.paletteOpen);
  const infoUserId = useNavigation((state) => state.infoUserId);
  const store = useActions();
  const { hiddenModules } = usePrefs();
  const [presenceOpen, setPresenceOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  useFocusReturn(presenceOpen);
  useFocusReturn(settingsOpen);
  useFocusReturn(paletteOpen);
  // Fetched once the frame is up, so the panel opens without waiting for its code.
  useEffect(() => {
    loadSettingsPanel().catch(() => undefined);
  }, []);

  const offered = useMemo(() => shownModules(me, []), [me]);
  const shown = useMemo(() => shownModules(me, hiddenModules), [me, hiddenModules]);
  const { badges, probes } = useRailBadges(shown);
  const module = effectiveModule(chosen, shown);
  const entries = useMemo(() => railEntries(shown, module, badges), [shown, module, badges]);

  const select = (id: string) => {
    store.setModule(id);
    // The home module's button goes back to its list.
    if (id === HOME) store.clearActiveChannel();
  };

  return (
    <div className="shell">
      {probes}
      <TitleBar
        onSearch={() => {
          store.setPaletteOpen(true);
        }}
      />
      <ConnectivityBanner />
      <div className="shell-body">
        <Rail
          entries={entries}
          me={me}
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
            menuItems={settingsRows(offered)}
            onClose={() => {
              setSettingsOpen(false);
            }}
          />
        </Suspense>
      )}
      {infoUserId && (
        <UserInfoModal
          userId={infoUserId}
          onClose={store.closeUserInfo}
          onOpenPerson={store.openUserInfo}
        />
      )}
      {paletteOpen && (
        <CommandPalette
          onClose={() => {
            store.setPaletteOpen(false);
          }}
        />
      )}
    </div>
  );
}
