import { expect, type Page } from '@playwright/test';

export async function fillCredentials(page: Page, email: string, password: string) {
  await page.getByLabel('E-mail').fill(email);
  await page.getByLabel('Senha', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Entrar', exact: true }).click();
}

export async function signIn(page: Page, url: string, email: string, password: string) {
  await page.goto(url);
  await fillCredentials(page, email, password);
  await expect(page.getByTestId('signed-in-user')).toBeVisible();
}

export function storedToken(page: Page): Promise<string | null> {
  return page.evaluate(() => localStorage.getItem('korvel.token'));
}
