import { expect, test } from '@playwright/test';
import { seriousViolations } from '../axe';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signedInUser, signIn } from '../signIn';

const service = serviceForThisFile();

test('the sign-in screen has no serious accessibility violation', async ({ page }) => {
  // An axe run over the whole page: near the default time on a busy machine.
  test.setTimeout(90_000);
  await page.goto(service().url);
  await expect(page.getByLabel('Senha', { exact: true })).toBeVisible();
  expect(await seriousViolations(page)).toEqual([]);
});

test('the shell and its overlays pass axe and work from the keyboard', async ({ page }) => {
  // Four axe runs over the whole page: more than the default time on a busy machine.
  test.setTimeout(120_000);
  await signIn(page, service().url, BRUNO.email, service().password);
  expect(await seriousViolations(page)).toEqual([]);

  // Every rail button is named by its tooltip and shows it on keyboard focus.
  const teams = moduleRail(page).getByRole('button', {
    name: 'Equipes',
    exact: true,
  });
  await teams.focus();
  await expect(page.getByRole('tooltip')).toHaveText('Equipes');
  await page.keyboard.press('Enter');
  await expect(page.getByRole('heading', { name: 'Equipes', exact: true })).toBeVisible();

  await page.keyboard.press('Control+k');
  const search = page.getByRole('combobox');
  await expect(search).toBeFocused();
  await search.fill('pessoas');
  expect(await seriousViolations(page, '.palette')).toEqual([]);
  await page.keyboard.press('Enter');
  await expect(page.getByRole('heading', { name: 'Pessoas' })).toBeVisible();

  // The service counts the person in once the window's live connection is up.
  await expect(signedInUser(page, BRUNO.name)).toHaveAccessibleDescription('Disponível');
  await signedInUser(page, BRUNO.name).focus();
  await page.keyboard.press('Enter');
  await expect(page.getByRole('menuitemradio', { name: 'Disponível' })).toBeFocused();
  expect(await seriousViolations(page, '.presence-menu')).toEqual([]);
  await page.keyboard.press('Escape');
  await expect(signedInUser(page, BRUNO.name)).toBeFocused();

  await moduleRail(page).getByRole('button', { name: 'Configurações' }).click();
  const panel = page.getByRole('dialog', { name: 'Configurações' });
  await expect(panel).toBeFocused();
  expect(await seriousViolations(page, '.settings-panel')).toEqual([]);
  await page.keyboard.press('Tab');
  await expect(panel.getByRole('button', { name: 'Fechar' })).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(panel).toHaveCount(0);
});

test('the other sign-in stages have no serious accessibility violation', async ({ page }) => {
  // Two axe runs: more than the default time on a busy machine.
  test.setTimeout(120_000);
  await page.goto(service().url);
  for (const [open, heading, back] of [
    ['Entrar com código', 'Entrar com código', 'Voltar'],
    ['Esqueci a senha', 'Recuperar senha', 'Voltar ao login'],
  ]) {
    await page.getByRole('button', { name: open }).click();
    await expect(page.getByRole('heading', { name: heading })).toBeVisible();
    expect(await seriousViolations(page, '.signin-card')).toEqual([]);
    await page.getByRole('button', { name: back, exact: true }).click();
  }
});

test('the profile editor passes axe and keeps Tab inside', async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await moduleRail(page).getByRole('button', { name: 'Configurações' }).click();
  await page.getByRole('button', { name: 'Editar perfil' }).click();
  const editor = page.getByRole('dialog', { name: 'Editar perfil' });
  await expect(editor.getByLabel('Nome', { exact: true })).toBeFocused();
  expect(await seriousViolations(page, '.profile-dialog')).toEqual([]);
  // The open sessions close the dialog; once they are listed, its last enabled button is the last stop.
  await expect(editor.getByText('Esta sessão')).toBeVisible();
  const lastStop = editor.locator('button:enabled').last();
  await lastStop.focus();
  await page.keyboard.press('Tab');
  await expect(editor.getByRole('button', { name: 'Fechar' })).toBeFocused();
  await page.keyboard.press('Shift+Tab');
  await expect(lastStop).toBeFocused();
});
