import { saveToken } from '../desktop/bridge';
import { readLocal, writeLocal } from '../desktop/localStore';

export const LAST_USERNAME_KEY = 'korvel.lastUsername';

export function lastUsername(): string {
  return readLocal(LAST_USERNAME_KEY) ?? '';
}

function rememberUsername(name: string): void {
  try {
    writeLocal(LAST_USERNAME_KEY, name.trim());
  } catch {
    // Only a convenience for the next sign-in; the session itself does not depend on it.
  }
}

/** Both fields must hold more than blanks; the password is still sent exactly as typed. */
export function credentialsProblem(username: string, password: string): string | null {
  return username.trim() === '' || password.trim() === '' ? 'Informe e-mail e senha.' : null;
}

/** The failure's own text when it has one, else the screen's fallback. */
export function failureMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** Every way in ends here: the name used is kept for the next time and, when asked, the token too. */
export async function completeSignIn(
  name: string,
  token: string,
  remember: boolean,
): Promise<void> {
  rememberUsername(name);
  if (remember) await saveToken(token);
}

export const LOGIN_CODE_LENGTH = 9;
export const SECOND_FACTOR_LENGTH = 6;

export function onlyDigits(text: string, max: number): string {
  return text.replace(/\D/g, '').slice(0, max);
}

/** "123456789" reads "123 456 789": a space after each full group of three that goes on. */
export function groupLoginCode(digits: string): string {
  return digits.replace(/(\d{3})(?=\d)/g, '$1 ');
}
