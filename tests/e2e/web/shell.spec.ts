import { expect, test, type Page } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn, storedToken } from '../signIn';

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

/** What each badged rail entry should count, asked of the service directly. */
async function expectedBadges(page: Page): Promise<Record<string, number>> {
  const headers = { Authorization: `Bearer ${await storedToken(page)}` };
  const ask = (path: string) => page.request.get(`${service().url}${path}`, { headers });
  const channels = (await (await ask('/api/korvel/channels')).json()) as {
    type: string;
    unread: number;
  }[];
  const unread = (types: string[]) =>
    channels.filter((c) => types.includes(c.type)).reduce((sum, c) => sum + c.unread, 0);
  const activity = (await (await ask('/api/korvel/activity')).json()) as { read: boolean }[];
  const queue = await ask('/api/membership/atendimento-formando/unread-count');
  return {
    Atividade: activity.filter((entry) => !entry.read).length,
    Conversas: unread(['dm', 'group']),
    'Atendimento Formandos': queue.ok()
      ? ((await queue.json()) as { data: { total: number } }).data.total
      : 0,
    Equipes: unread(['channel']),
  };
}

test('"Mais" carries the sum of the badges it holds, and each of its rows its own', async ({
  page,
}) => {
  await page.setViewportSize({ width: 900, height: 320 });
  await signIn(page, service().url, BRUNO.email, service().password);
  const rail = moduleRail(page);
  const more = rail.getByRole('button', { name: 'Mais', exact: true });
  await more.click();
  const rows = page.getByRole('menu', { name: 'Mais' }).getByRole('menuitem');
  const expected = await expectedBadges(page);
  // The demo leaves team channels unread, so "Equipes" out of sight makes the sum worth checking.
  await expect(rows.filter({ hasText: 'Equipes' })).toHaveCount(1);
  expect(expected.Equipes).toBeGreaterThan(0);

  let sum = 0;
  for (const label of await rows.locator('span:not(.rail-badge)').allTextContents()) {
    const count = expected[label] ?? 0;
    sum += count;
    const row = rows.filter({ has: page.getByText(label, { exact: true }) });
    await expect(row.locator('.rail-badge'), label).toHaveText(count > 0 ? [String(count)] : []);
  }
  await expect(more).toHaveAccessibleDescription(String(sum));
  for (const label of ['Atividade', 'Conversas']) {
    const button = rail.getByRole('button', { name: label, exact: true });
    if (await button.isVisible()) {
      await expect(button).toHaveAccessibleDescription(
        expected[label] ? String(expected[label]) : '',
      );
    }
  }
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
