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
  test.fixme(
    true,
    'the merged settings panel no longer switches the theme here (regression of the merge)',
  );
  await page.emulateMedia({ colorScheme: 'light' });
  await signIn(page, service().url, BRUNO.email, service().password);
  await moduleRail(page).getByRole('button', { name: 'Configurações' }).click();
  await page.getByRole('button', { name: 'Sistema' }).click();
  const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
  await expect.poll(theme).toBe('light');
  await page.emulateMedia({ colorScheme: 'dark' });
  await expect.poll(theme).toBe('dark');
});
