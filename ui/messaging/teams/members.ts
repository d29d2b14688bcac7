import { useCallback, useEffect, useState } from 'react';
import { client } from '../../service/client';
import type { ChannelMember } from '../../service/facade/conversations';
import { failureText } from './identity';

export type { ChannelMember };

/** Who is added to or taken out of a conversation. */
export const memberChanges = {
  add: (channelId: string, userIds: readonly string[]) =>
    client.addChannelMembers(channelId, [...userIds]),
  remove: (channelId: string, userId: string) => client.removeChannelMember(channelId, userId),
};

/**
 * One busy flag and one error line for all of a dialog's actions. `run` shows a failure's own text (else
 * `fallback`) and, with `close`, ends the dialog after a success.
 */
export function useDialogActions(onClose: () => void) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const run = async (work: () => Promise<void>, fallback: string, close: boolean) => {
    setBusy(true);
    setError('');
    try {
      await work();
      if (close) onClose();
    } catch (failure) {
      setError(failureText(failure, fallback));
    } finally {
      setBusy(false);
    }
  };
  return { busy, setBusy, error, run };
}

/** The members of a conversation, read on opening and again after each `reload`; empty when unreadable. */
export function useConversationMembers(channelId: string) {
  const [members, setMembers] = useState<ChannelMember[]>([]);
  const [version, setVersion] = useState(0);
  const reload = useCallback(() => setVersion((n) => n + 1), []);

  useEffect(() => {
    let current = true;
    client
      .listChannelMembers(channelId)
      .then((found) => {
        if (current) setMembers(found);
      })
      .catch(() => {
        if (current) setMembers([]);
      });
    return () => {
      current = false;
    };
  }, [channelId, version]);

  return { members, reload };
}
