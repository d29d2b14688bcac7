import { useState, useSyncExternalStore } from 'react';
import { ReminderToast } from '../attention/MeetingToast';
import type { ToastParams } from '../attention/toasts';
import { desktopHost } from '../desktop/host';
import {
  dismissReminder,
  joinReminder,
  onShownReminder,
  shownReminder,
} from '../workspace/meetingReminders';

/**
 * In a browser page the meeting on offer shows as the reminder card inside the window; under the host it is a
 * toast window and this draws nothing.
 */
export function MeetingReminderBanner() {
  const meeting = useSyncExternalStore(onShownReminder, shownReminder);
  const [joining, setJoining] = useState(false);
  if (desktopHost() || !meeting) return null;
  const params: ToastParams = {
    kind: 'reminder',
    id: meeting.id,
    title: meeting.title,
    subtitle: '',
    callType: 'audio',
    avatar: '',
    body: '',
    start: meeting.start,
    theme: '',
    accent: '',
  };
  const act = (action: string) => {
    if (action === 'dismiss') {
      dismissReminder(meeting.id);
    } else if (!joining) {
      setJoining(true);
      joinReminder(meeting.id)
        .catch(() => undefined)
        .finally(() => setJoining(false));
    }
  };
  return (
    <div className="mtoast-in-page">
      <ReminderToast params={params} act={act} />
    </div>
  );
}
