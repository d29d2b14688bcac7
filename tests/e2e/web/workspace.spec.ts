import { expect, test } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn } from '../signIn';

const service = serviceForThisFile();

const GATED = [
  'Suporte',
  'Agenda',
  'Agenda Estúdio',
  'Formandos',
  'Atendimento Formandos',
  'Administração',
];

const RAILS: { who: string; email: string; shows: string[] }[] = [
  {
    who: 'the communicator administrator',
    email: 'admin@demo.korvel.test',
    shows: GATED,
  },
  { who: 'a support analyst', email: 'camila.ferreira@demo.korvel.test', shows: ['Suporte'] },
  { who: 'the director', email: 'helena.duarte@demo.korvel.test', shows: ['Agenda', 'Formandos'] },
];

for (const rail of RAILS) {
  test(`the rail of ${rail.who} shows exactly the modules they may open`, async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 1400 });
    await signIn(page, service().url, rail.email, service().password);
    const modules = moduleRail(page);
    await expect(modules.getByRole('button', { name: 'Conversas', exact: true })).toBeVisible();
    for (const label of GATED) {
      await expect(
        modules.getByRole('button', { name: label, exact: true }),
        `${label} for ${rail.email}`,
      ).toHaveCount(rail.shows.includes(label) ? 1 : 0);
    }
  });
}

test('a module hidden in one browser stays hidden in another one of the same person', async ({
  browser,
}) => {
  const first = await browser.newContext();
  const firstPage = await first.newPage();
  await signIn(firstPage, service().url, BRUNO.email, service().password);
  // The change reaches the service after the save's pause; a new device then starts from it.
  const saved = firstPage.waitForResponse(
    (response) =>
      response.url().endsWith('/api/korvel/preferences') &&
      response.request().method() === 'POST' &&
      (response.request().postData() ?? '').includes('office'),
  );
  await moduleRail(firstPage).getByRole('button', { name: 'Configurações' }).click();
  await firstPage.getByRole('switch', { name: 'Exibir Office' }).click();
  await firstPage.keyboard.press('Escape');
  await expect(moduleRail(firstPage).getByRole('button', { name: 'Documentos' })).toHaveCount(0);
  expect((await saved).ok()).toBe(true);

  const second = await browser.newContext();
  const secondPage = await second.newPage();
  await signIn(secondPage, service().url, BRUNO.email, service().password);
  await expect(moduleRail(secondPage).getByRole('button', { name: 'Quadros' })).toBeVisible();
  await expect(moduleRail(secondPage).getByRole('button', { name: 'Documentos' })).toHaveCount(0);
  await first.close();
  await second.close();
});
