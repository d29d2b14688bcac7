/** How long a login code lasts, and how long before another may be asked for. */
export const CODE_LIFETIME_MS = 600_000;
export const RESEND_DELAY_MS = 60_000;

/** Whole seconds until `until`, rounded up so that "0" means the moment has passed. */
export function secondsUntil(until: number, clock: number): number {
  return Math.max(0, Math.ceil((until - clock) / 1000));
}

export function expiryText(expiresAt: number, clock: number): string {
  const left = secondsUntil(expiresAt, clock);
  if (left === 0) return 'Código expirado';
  const seconds = String(left % 60).padStart(2, '0');
  return `Expira em ${Math.floor(left / 60)}:${seconds}`;
}

export interface ResendControl {
  label: string;
  waiting: boolean;
}

export function resendControl(resendAt: number, clock: number): ResendControl {
  const wait = secondsUntil(resendAt, clock);
  return wait > 0
    ? { label: `Reenviar em ${wait}s`, waiting: true }
    : { label: 'Reenviar código', waiting: false };
}
