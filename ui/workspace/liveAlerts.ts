import { notify } from '../attention/notifications';
import { client, facadeHandlers } from '../service/client';
import { setRealtimeHandlers } from '../service/realtime';
import { prefs } from './prefs';

/**
 * Adds the presence and activity alerts to the facade's dispatch: a watched colleague's next
 * "available" is told once, and organisation notices raise a notification.
 */
export function installLiveAlerts(): void {
  setRealtimeHandlers({
    onPresence: (event) => {
      facadeHandlers.onPresence(event);
      if (event.status !== 'available' || !prefs.get().notifyAvailable.includes(event.userId)) {
        return;
      }
      const name = client.helpers.userById(event.userId)?.name ?? 'Alguém';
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
