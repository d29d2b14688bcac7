import { client } from '../../service/client';

/** The account's own checks: the password asked again before a sensitive change, and the second factor. */
export const accountSecurity = {
  confirmPassword: (password: string) => client.confirmPassword(password),
  twoFactorStatus: () => client.twoFactorStatus(),
  /** Checks the password, then hands the new key to show. */
  startTwoFactor: async (password: string) => {
    await client.confirmPassword(password);
    return client.setup2fa();
  },
  enableTwoFactor: (code: string) => client.enable2fa(code),
  disableTwoFactor: (password: string) => client.disable2fa(password),
};
