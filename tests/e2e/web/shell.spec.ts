import { expect, test } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn } from '../signIn';

const service = serviceForThisFile();

test('a window too short for the rail moves the rest into "Mais"', async ({ page }) => {
  await page.setViewportSize({ width: 900, height: 420 });
  await signIn(page, service().url, BRUNO.email, service().password);
  const rail = moduleRail(page);
  const more = rail.getByRole('button', { name: 'Mais', exact: true });
  await expect(more).toBeVisible();
  await expect(rail.getByRole('button', { name: 'Documentos' })).toHaveCount(0);
  await more.click();
  await page.getByRole('menuitem', { name: 'Documentos' }).click();
  await expect(page.getByRole('heading', { name: 'Documentos' })).toBeVisible();

  await page.setViewportSize({ width: 900, height: 900 });
  await expect(more).toHaveCount(0);
  await expect(rail.getByRole('button', { name: 'Documentos' })).toBeVisible();
});

test('hiding a module in the settings panel takes it off the rail', async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  const rail = moduleRail(page);
  await rail.getByRole('button', { name: 'Quadros' }).click();
  await expect(page.getByRole('heading', { name: 'Quadros' })).toBeVisible();
  await rail.getByRole('button', { name: 'Configurações' }).click();
  await page.getByRole('switch', { name: 'Exibir Quadros' }).click();
  await page.keyboard.press('Escape');
  await expect(rail.getByRole('button', { name: 'Quadros' })).toHaveCount(0);
  await expect(page.getByRole('heading', { name: 'Conversas', exact: true })).toBeVisible();
});

test('the theme "Sistema" follows the colour scheme of the system', async ({ page }) => {
  await page.emulateMedia({ colorScheme: 'light' });
  await signIn(page, service().url, BRUNO.email, service().password);
  await moduleRail(page).getByRole('button', { name: 'Configurações' }).click();
  await page
    .getByRole('dialog', { name: 'Configurações' })
    .getByRole('button', { name: 'Sistema', exact: true })
    .click();
  const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
  await expect.poll(theme).toBe('light');
  await page.emulateMedia({ colorScheme: 'dark' });
  await expect.poll(theme).toBe('dark');

  // The choice is kept: the next start follows the system again, not the raw setting.
  await page.emulateMedia({ colorScheme: 'light' });
  await page.reload();
  await expect(moduleRail(page)).toBeVisible();
  await expect.poll(theme).toBe('light');
  await page.emulateMedia({ colorScheme: 'dark' });
  await expect.poll(theme).toBe('dark');
});
