import { systemIdleSeconds } from '../desktop/bridge';

export const AUTO_AWAY_MS = 300000;
export const IDLE_CHECK_MS = 15000;

const ACTIVITY_EVENTS = ['mousemove', 'mousedown', 'keydown', 'wheel', 'touchstart', 'focus'];

export interface AutoAwayControl {
  /** Whether the presence the user chose may be replaced by "away". */
  mayGoAway: () => boolean;
  isAway: () => boolean;
  goAway: () => void;
  comeBack: () => void;
}

/**
 * Watches idle time: the system's through the host, else this window's own activity. Answers the
 * function that stops watching; a check still waiting for the host then changes nothing.
 */
export function startAutoAway(control: AutoAwayControl): () => void {
  let lastActivity = Date.now();
  let running = true;

  const onActivity = () => {
    lastActivity = Date.now();
    if (control.isAway()) control.comeBack();
  };
  for (const event of ACTIVITY_EVENTS)
    window.addEventListener(event, onActivity, { passive: true });

  const check = async () => {
    const seconds = await systemIdleSeconds();
    if (!running) return;
    const idle = seconds === null ? Date.now() - lastActivity : seconds * 1000;
    if (!control.isAway()) {
      if (idle >= AUTO_AWAY_MS && control.mayGoAway()) control.goAway();
    } else if (idle < AUTO_AWAY_MS) {
      control.comeBack();
    }
  };
  const timer = setInterval(() => void check(), IDLE_CHECK_MS);

  return () => {
    running = false;
    clearInterval(timer);
    for (const event of ACTIVITY_EVENTS) window.removeEventListener(event, onActivity);
  };
}
