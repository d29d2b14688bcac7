import { useCallback, useEffect, useState } from 'react';
import { clearToken, getConfig, loadToken } from '../desktop/bridge';
import type { AppConfig } from '../desktop/config';
import type { User } from './records';
import { onApiEvent, SESSION_EXPIRED_EVENT } from './apiEvents';
import { client } from './client';
import { disconnectRealtime } from './realtime';

export type SessionStage = 'loading' | 'login' | 'ready';

export interface Session {
  stage: SessionStage;
  config: AppConfig | null;
  user: User | null;
  signIn: (user: User) => void;
  signOut: () => Promise<void>;
}

/** A stored token whose `me` succeeds resumes the session; anything else asks for a sign-in. */
async function restoreSession(): Promise<User | null> {
  if (!(await loadToken())) return null;
  try {
    return await client.me();
  } catch {
    return null;
  }
}

export function useSession(): Session {
  const [stage, setStage] = useState<SessionStage>('loading');
  const [config, setConfig] = useState<AppConfig | null>(null);
  const [user, setUser] = useState<User | null>(null);

  useEffect(() => {
    const mounted = { current: true };
    void (async () => {
      const settings = await getConfig();
      if (mounted.current) setConfig(settings);
      const restored = await restoreSession();
      if (!mounted.current) return;
      setUser(restored);
      setStage(restored ? 'ready' : 'login');
    })();
    return () => {
      mounted.current = false;
    };
  }, []);

  const forgetUser = useCallback(() => {
    disconnectRealtime();
    setUser(null);
    setStage('login');
  }, []);

  useEffect(
    () =>
      onApiEvent(SESSION_EXPIRED_EVENT, () => {
        clearToken().catch((error: unknown) =>
          console.error('[session] falha ao apagar o token', error),
        );
        forgetUser();
      }),
    [forgetUser],
  );

  const signIn = useCallback((signedIn: User) => {
    setUser(signedIn);
    setStage('ready');
  }, []);

  const signOut = useCallback(async () => {
    try {
      await clearToken();
    } catch (error) {
      console.error('[session] falha ao apagar o token', error);
    }
    forgetUser();
  }, [forgetUser]);

  return { stage, config, user, signIn, signOut };
}
