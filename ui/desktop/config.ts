import { API_BASE } from '../buildSettings';

export type Theme = 'light' | 'dark' | 'system';
export type Density = 'comfortable' | 'compact';

export interface AppConfig {
  serverUrl: string;
  theme: Theme;
  accent: string;
  launchAtLogin: boolean;
  notificationPreview: boolean;
  soundEnabled: boolean;
  messageSound: string;
  callSound: string;
  meetingSound: string;
  density: Density;
  sendOnEnter: boolean;
}

/** Used only when the host is absent or cannot answer; the host's own defaults differ in `meetingSound`. */
export const DEFAULT_CONFIG: Readonly<AppConfig> = Object.freeze({
  serverUrl: API_BASE,
  theme: 'dark',
  accent: '#5b6bff',
  launchAtLogin: false,
  notificationPreview: true,
  soundEnabled: true,
  messageSound: 'message-notification',
  callSound: 'default',
  meetingSound: 'message-outgoing',
  density: 'comfortable',
  sendOnEnter: true,
});
