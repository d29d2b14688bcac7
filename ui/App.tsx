import { useEffect, useLayoutEffect } from 'react';
import { MeetingToast } from './attention/MeetingToast';
import { setNotifyEnv } from './attention/notifyEnv';
import { applyAppearance } from './desktop/appearance';
import { hideSplash } from './desktop/splash';
import { UpdateBanner } from './desktop/UpdateBanner';
import {
  IS_CALL_WINDOW,
  IS_FORMANDO_ACTION_WINDOW,
  IS_TOAST_WINDOW,
  POPOUT_CHANNEL,
} from './desktop/windowKind';
import { tokenToText } from './messaging/emoji/catalog';
import { FormandoActionWindow } from './modules/formandos/FormandoActionWindow';
import { SignInScreen } from './service/SignInScreen';
import { useSession } from './service/useSession';
import { AppProvider } from './workspace/AppProvider';
import { PopoutView } from './shell/PopoutView';
import { Shell } from './shell/Shell';

// Alerts show a message's emoji tokens as words, in every kind of window.
setNotifyEnv({ readableText: (text) => tokenToText(text) });

function SessionRoot() {
  const { stage, config, user, signIn, signOut } = useSession();

  useEffect(() => {
    if (stage !== 'loading') hideSplash();
  }, [stage]);

  // Before the first paint, so the shell never shows a frame in the default theme.
  useLayoutEffect(() => {
    if (config) applyAppearance(config);
  }, [config]);

  if (stage === 'loading' || !config) {
    return (
      <div className="boot-splash">
        <div className="spinner" />
      </div>
    );
  }
  if (stage === 'login' || !user) return <SignInScreen onSignedIn={signIn} />;
  return (
    <>
      <AppProvider key={user.id} me={user} config={config} onSignOut={() => void signOut()}>
        {POPOUT_CHANNEL ? <PopoutView channelId={POPOUT_CHANNEL} /> : <Shell />}
      </AppProvider>
      {!IS_CALL_WINDOW && !POPOUT_CHANNEL && <UpdateBanner />}
    </>
  );
}

export default function App() {
  if (IS_TOAST_WINDOW) return <MeetingToast />;
  if (IS_FORMANDO_ACTION_WINDOW) return <FormandoActionWindow />;
  return <SessionRoot />;
}
