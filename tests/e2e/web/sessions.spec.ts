import { expect, test, type Page } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn, storedToken } from '../signIn';

const service = serviceForThisFile();

async function openSettings(page: Page) {
  await moduleRail(page).getByRole('button', { name: 'Configurações' }).click();
  return page.getByRole('dialog', { name: 'Configurações' });
}

test('"Sair da conta" ends the session on the service', async ({ page, request }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  const token = await storedToken(page);
  const settings = await openSettings(page);
  await settings.getByRole('button', { name: 'Sair da conta' }).click();
  await expect(page.getByLabel('Senha', { exact: true })).toBeVisible();
  const answer = await request.get(`${service().url}/api/korvel/me`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(answer.status()).toBe(401);
});

test('the profile lists the open sessions and ends the others', async ({ browser }) => {
  const here = await browser.newPage();
  const elsewhere = await browser.newPage();
  try {
    await signIn(elsewhere, service().url, BRUNO.email, service().password);
    await signIn(here, service().url, BRUNO.email, service().password);
    const settings = await openSettings(here);
    await settings.getByRole('button', { name: 'Editar perfil' }).click();
    const sessions = here.getByRole('region', { name: 'Sessões abertas' });
    // The list is asked for when the editor opens; a busy machine may take a while to answer.
    await expect(sessions.getByRole('listitem')).toHaveCount(2, { timeout: 30_000 });
    await expect(sessions.getByText('Esta sessão')).toHaveCount(1);
    await expect(sessions.getByText(/^Último uso: /)).toHaveCount(1);

    await sessions.getByRole('button', { name: 'Encerrar todas as outras' }).click();
    await expect(sessions.getByRole('listitem')).toHaveCount(1);
    await expect(sessions.getByText('Esta sessão')).toBeVisible();

    // The other window's token no longer opens anything.
    await elsewhere.reload();
    await expect(elsewhere.getByLabel('Senha', { exact: true })).toBeVisible();
    await expect(moduleRail(elsewhere)).toHaveCount(0);
  } finally {
    await here.close();
    await elsewhere.close();
  }
});
