import { useEffect } from 'react';
import { MeetingToast } from './attention/MeetingToast';
import { applyAppearance } from './desktop/appearance';
import { hideSplash } from './desktop/splash';
import { IS_FORMANDO_ACTION_WINDOW, IS_TOAST_WINDOW } from './desktop/windowKind';
import { FormandoActionWindow } from './modules/formandos/FormandoActionWindow';
import { SignInScreen } from './service/SignInScreen';
import { useSession } from './service/useSession';
import { AppProvider } from './workspace/AppProvider';
import { Shell } from './workspace/shell/Shell';

function SessionRoot() {
  const { stage, config, user, signIn, signOut } = useSession();

  useEffect(() => {
    if (stage !== 'loading') hideSplash();
  }, [stage]);

  useEffect(() => {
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
    <AppProvider key={user.id} me={user} config={config} onSignOut={() => void signOut()}>
      <Shell />
    </AppProvider>
  );
}

export default function App() {
  if (IS_TOAST_WINDOW) return <MeetingToast />;
  if (IS_FORMANDO_ACTION_WINDOW) return <FormandoActionWindow />;
  return <SessionRoot />;
}
