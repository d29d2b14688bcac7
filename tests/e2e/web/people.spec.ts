import AxeBuilder from '@axe-core/playwright';
import { expect, test, type Page } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signedInUser, signIn } from '../signIn';

const service = serviceForThisFile();

const MAX_AVATAR_BYTES = 10_485_760;

async function openProfileEditor(page: Page) {
  await moduleRail(page).getByRole('button', { name: 'Configurações' }).click();
  await page.getByRole('button', { name: 'Editar perfil' }).click();
  return page.getByRole('dialog', { name: 'Editar perfil' });
}

/** Every request the page sends to the service from now on. */
function apiRequests(page: Page): string[] {
  const seen: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/api/'))
      seen.push(`${request.method()} ${new URL(request.url()).pathname}`);
  });
  return seen;
}

test('the profile editor starts from the user and refuses a bad picture before sending it', async ({
  page,
}) => {
  // A 10 MiB file crosses into the page: more than the default time on a busy machine.
  test.setTimeout(120_000);
  await signIn(page, service().url, BRUNO.email, service().password);
  const editor = await openProfileEditor(page);
  await expect(editor.getByLabel('Nome', { exact: true })).toHaveValue('Bruno');
  await expect(editor.getByLabel('Nome', { exact: true })).toBeFocused();
  await expect(editor.getByLabel('Sobrenome')).toHaveValue('Costa');
  await expect(editor.getByLabel('Email', { exact: true })).toHaveValue(BRUNO.email);
  await expect(editor.getByRole('button', { name: 'Salvar' })).toBeDisabled();
  await editor.getByLabel('Telefone').fill('(11) 98888-7777');
  // A new phone receives sign-in codes: it is saved only with the password given again.
  await expect(editor.getByRole('button', { name: 'Salvar' })).toBeDisabled();
  await editor.getByLabel('Senha da conta').fill(service().password);
  await expect(editor.getByRole('button', { name: 'Salvar' })).toBeEnabled();

  const requests = apiRequests(page);
  const picture = editor.getByLabel('Foto do perfil');
  await picture.setInputFiles({
    name: 'nota.txt',
    mimeType: 'text/plain',
    buffer: Buffer.from('x'),
  });
  await expect(editor.getByRole('alert')).toHaveText('Selecione um arquivo de imagem.');
  await picture.setInputFiles({
    name: 'grande.png',
    mimeType: 'image/png',
    buffer: Buffer.alloc(MAX_AVATAR_BYTES + 1),
  });
  await expect(editor.getByRole('alert')).toHaveText('A imagem deve ter no máximo 10 MB.');
  expect(requests.filter((request) => request.endsWith('/upload-avatar'))).toEqual([]);

  await page.keyboard.press('Escape');
  await expect(editor).toHaveCount(0);
  await expect(page.getByRole('dialog', { name: 'Configurações' })).toBeVisible();
});

test.describe('with the people endpoints', () => {
  test('the directory finds a colleague and opens the person card', async ({ page }) => {
    await signIn(page, service().url, BRUNO.email, service().password);
    await moduleRail(page).getByRole('button', { name: 'Pessoas' }).click();
    await expect(page.getByRole('button', { name: /Bruno Costa \(Você\)/ })).toBeVisible();
    await page.getByPlaceholder('Buscar por nome, cargo ou setor').fill('juliana');
    await expect(page.getByText('1 pessoa', { exact: true })).toBeVisible();
    await page.getByRole('button', { name: /Juliana Souza/ }).click();
    const card = page.getByRole('dialog', { name: 'Juliana Souza' });
    await expect(card.getByRole('tab', { name: 'Visão geral' })).toHaveAttribute(
      'aria-selected',
      'true',
    );
    await card.getByRole('tab', { name: 'Organização' }).click();
    await expect(card.getByText('Linha hierárquica')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(card).toHaveCount(0);

    await page.getByPlaceholder('Buscar por nome, cargo ou setor').fill('ninguém-com-esse-nome');
    await expect(page.getByText('Nenhuma pessoa encontrada')).toBeVisible();
    await expect(page.getByText('0 pessoas')).toBeVisible();
  });

  test('the organisation chart draws the demo organisation', async ({ page }) => {
    await signIn(page, service().url, BRUNO.email, service().password);
    await moduleRail(page).getByRole('button', { name: 'Pessoas' }).click();
    await page.getByRole('button', { name: 'Organograma' }).click();
    await expect(page.getByRole('heading', { name: 'Organograma' })).toBeVisible();
    await expect(page.getByText('Carregando organograma…')).toHaveCount(0);
    // The rail carries a button with the user's name too: look inside the chart.
    const chart = page.getByRole('region', { name: 'Organograma' });
    await expect(chart.getByRole('button', { name: /Bruno Costa/ })).toBeVisible();
  });

  test('a saved name shows on the rail and survives a reload', async ({ page }) => {
    await signIn(page, service().url, BRUNO.email, service().password);
    const editor = await openProfileEditor(page);
    await editor.getByLabel('Nome', { exact: true }).fill('  Bruno Henrique ');
    await editor.getByRole('button', { name: 'Salvar' }).click();
    await expect(editor).toHaveCount(0);
    await page.keyboard.press('Escape');
    await expect(signedInUser(page, 'Bruno Henrique Costa')).toBeVisible();
    await page.reload();
    await expect(signedInUser(page, 'Bruno Henrique Costa')).toBeVisible();
  });

  test('an uploaded picture replaces the initials', async ({ page }) => {
    await signIn(page, service().url, BRUNO.email, service().password);
    const editor = await openProfileEditor(page);
    // The smallest valid PNG: one transparent pixel.
    const pixel = Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=',
      'base64',
    );
    await editor.getByLabel('Foto do perfil').setInputFiles({
      name: 'eu.png',
      mimeType: 'image/png',
      buffer: pixel,
    });
    await expect(editor.getByRole('button', { name: 'Alterar foto' })).toBeEnabled();
    await expect(editor.locator('.profile-preview img')).toBeVisible();
  });

  test('the directory and the person card pass axe', async ({ page }) => {
    await signIn(page, service().url, BRUNO.email, service().password);
    await moduleRail(page).getByRole('button', { name: 'Pessoas' }).click();
    await page.getByRole('button', { name: /Juliana Souza/ }).click();
    await expect(page.getByRole('dialog', { name: 'Juliana Souza' })).toBeVisible();
    // The rail around them has its own check with the shell.
    const { violations } = await new AxeBuilder({ page })
      .include('.people-panel')
      .include('[role="dialog"]')
      .withTags(['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'])
      .analyze();
    expect(
      violations.filter((found) => found.impact === 'serious' || found.impact === 'critical'),
    ).toEqual([]);
  });
});
