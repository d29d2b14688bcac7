import { describe, expect, it } from 'vitest';
import { CODE_LIFETIME_MS, expiryText, RESEND_DELAY_MS, resendControl } from './codeCountdown';

const SENT = 1_700_000_000_000;

describe('the code countdown', () => {
  it.each([
    [0, 'Expira em 10:00'],
    [1, 'Expira em 10:00'],
    [999, 'Expira em 10:00'],
    [1000, 'Expira em 9:59'],
    [CODE_LIFETIME_MS - 61_000, 'Expira em 1:01'],
    [CODE_LIFETIME_MS - 9_500, 'Expira em 0:10'],
    [CODE_LIFETIME_MS - 1, 'Expira em 0:01'],
    [CODE_LIFETIME_MS, 'Código expirado'],
    [CODE_LIFETIME_MS + 3_600_000, 'Código expirado'],
  ])('%i ms after sending reads "%s"', (elapsed, text) => {
    expect(expiryText(SENT + CODE_LIFETIME_MS, SENT + elapsed)).toBe(text);
  });
});

describe('the resend control', () => {
  it.each([
    [0, 'Reenviar em 60s', true],
    [500, 'Reenviar em 60s', true],
    [59_001, 'Reenviar em 1s', true],
    [RESEND_DELAY_MS, 'Reenviar código', false],
    [RESEND_DELAY_MS + 120_000, 'Reenviar código', false],
  ])('%i ms after sending reads "%s"', (elapsed, label, waiting) => {
    expect(resendControl(SENT + RESEND_DELAY_MS, SENT + elapsed)).toEqual({ label, waiting });
  });
});
