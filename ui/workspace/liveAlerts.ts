import { handleIncomingMessage } from '../attention/messageAlerts';
import { notify } from '../attention/notifications';
import { notifyEnv } from '../attention/notifyEnv';
import { facadeHandlers } from '../service/client';
import { setRealtimeHandlers } from '../service/realtime';
import { prefs } from './prefs';

/**
 * Adds the alerts to the facade's dispatch: a new message's sound and notification, a watched colleague's next
 * "available" told once, and organisation notices.
 */
export function installLiveAlerts(): void {
  setRealtimeHandlers({
    onMessage: (message) => {
      handleIncomingMessage(message);
      facadeHandlers.onMessage(message);
    },
    onPresence: (event) => {
      facadeHandlers.onPresence(event);
      if (event.status !== 'available' || !prefs.get().notifyAvailable.includes(event.userId)) {
        return;
      }
      const name = notifyEnv().userName(event.userId);
      void notify('Disponível agora', `${name} está disponível.`);
      prefs.setNotifyAvailable(event.userId, false);
    },
    onActivity: (activity) => {
      facadeHandlers.onActivity(activity);
      if (activity.kind === 'system' && activity.summary)
        void notify('Atividade', activity.summary);
    },
  });
}
