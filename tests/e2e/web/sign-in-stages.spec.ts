import { expect, test, type Page } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail } from '../signIn';

const service = serviceForThisFile();

/** Every request the page sends to the service from now on. */
function apiRequests(page: Page): string[] {
  const seen: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/api/')) seen.push(`${request.method()} ${request.url()}`);
  });
  return seen;
}

test('"Entrar com código" shows the code form with the e-mail typed, and returns', async ({
  page,
}) => {
  await page.goto(service().url);
  await page.getByLabel('E-mail').fill(` ${BRUNO.email} `);
  await page.getByRole('button', { name: 'Entrar com código' }).click();
  await expect(page.getByRole('heading', { name: 'Entrar com código' })).toBeVisible();
  await expect(page.getByLabel('E-mail da conta')).toHaveValue(BRUNO.email);
  await expect(page.getByText('Prefere a senha? Volte ao login normal.')).toBeVisible();
  await page.getByRole('button', { name: 'Voltar', exact: true }).click();
  await expect(page.getByLabel('Senha', { exact: true })).toBeVisible();
  await expect(page.getByLabel('E-mail')).toHaveValue(BRUNO.email);
});

test('"Esqueci a senha" shows the recovery form and returns', async ({ page }) => {
  await page.goto(service().url);
  await page.getByLabel('E-mail').fill(BRUNO.email);
  await page.getByRole('button', { name: 'Esqueci a senha' }).click();
  await expect(page.getByRole('heading', { name: 'Recuperar senha' })).toBeVisible();
  await expect(page.getByLabel('E-mail corporativo')).toHaveValue(BRUNO.email);
  await page.getByRole('button', { name: 'Voltar ao login' }).click();
  await expect(page.getByRole('button', { name: 'Entrar', exact: true })).toBeVisible();
});

test.describe('checks made before anything is sent', () => {
  for (const { stage, open, field, submit } of [
    {
      stage: 'code',
      open: 'Entrar com código',
      field: 'E-mail da conta',
      submit: 'Continuar',
    },
    {
      stage: 'recovery',
      open: 'Esqueci a senha',
      field: 'E-mail corporativo',
      submit: 'Enviar instruções',
    },
  ]) {
    test(`the ${stage} form asks for an e-mail and refuses a malformed one`, async ({ page }) => {
      await page.goto(service().url);
      const requests = apiRequests(page);
      await page.getByRole('button', { name: open }).click();
      await page.getByLabel(field).fill('');
      await page.getByRole('button', { name: submit }).click();
      await expect(page.getByRole('alert')).toHaveText('Informe o e-mail da sua conta.');

      await page.getByLabel(field).fill('sem-arroba');
      await page.getByRole('button', { name: submit }).click();
      expect(
        await page.getByLabel(field).evaluate((input: HTMLInputElement) => input.validity.valid),
      ).toBe(false);
      await expect(page.getByLabel(field)).toBeVisible();
      expect(requests).toEqual([]);
    });
  }
});

test('the password form works from the keyboard alone', async ({ page }) => {
  await page.goto(service().url);
  await page.getByLabel('E-mail').focus();
  await page.keyboard.type(BRUNO.email);
  await page.keyboard.press('Tab');
  await expect(page.getByLabel('Senha', { exact: true })).toBeFocused();
  await page.keyboard.type(service().password);
  await page.keyboard.press('Tab');
  await expect(page.getByRole('button', { name: 'Mostrar senha' })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page.getByLabel('Senha', { exact: true })).toHaveAttribute('type', 'text');
  await page.getByLabel('Senha', { exact: true }).press('Enter');
  await expect(moduleRail(page)).toBeVisible();
});

test('an unticked "Manter conectado" still signs in', async ({ page }) => {
  await page.goto(service().url);
  await page.getByRole('checkbox', { name: 'Manter conectado' }).uncheck();
  await page.getByLabel('E-mail').fill(BRUNO.email);
  await page.getByLabel('Senha', { exact: true }).fill(service().password);
  await page.getByRole('button', { name: 'Entrar', exact: true }).click();
  await expect(moduleRail(page)).toBeVisible();
});

test('the taglines take turns', async ({ page }) => {
  await page.clock.install();
  await page.goto(service().url);
  await expect(page.getByText('Converse, ligue e resolva no mesmo lugar.')).toBeVisible();
  await page.clock.runFor(3800);
  await expect(page.getByText('Sua equipe inteira em uma janela.')).toBeVisible();
  await page.clock.runFor(3800);
  await expect(page.getByText('Reuniões, arquivos e tarefas conectados.')).toBeVisible();
});
