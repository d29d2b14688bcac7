import { expect, type Page } from '@playwright/test';

export async function fillCredentials(page: Page, email: string, password: string) {
  await page.getByLabel('E-mail').fill(email);
  await page.getByLabel('Senha', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Entrar', exact: true }).click();
}

export async function signIn(page: Page, url: string, email: string, password: string) {
  await page.goto(url);
  await fillCredentials(page, email, password);
  // The password check is deliberately slow, and slower still in the sanitizer build on a busy machine.
  await expect(moduleRail(page)).toBeVisible({ timeout: 40_000 });
}

/** The main window's module rail, shown only once someone is signed in. */
export function moduleRail(page: Page) {
  return page.getByRole('navigation', { name: 'Módulos' });
}

/** The rail's button that carries the signed-in user's name and opens the presence menu. */
export function signedInUser(page: Page, name: string) {
  return moduleRail(page).getByRole('button', { name, exact: true });
}

export function storedToken(page: Page): Promise<string | null> {
  return page.evaluate(() => localStorage.getItem('korvel.token'));
}
