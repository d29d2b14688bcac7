import { expect, test, type Page } from '@playwright/test';
import { lastLoginCode, messagesTo } from '../outbox';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signedInUser } from '../signIn';

const service = serviceForThisFile();

async function requestCodeByEmail(page: Page) {
  await page.goto(service().url);
  await page.getByRole('button', { name: 'Entrar com código' }).click();
  await page.getByLabel('E-mail da conta').fill(BRUNO.email);
  await page.getByRole('button', { name: 'Continuar' }).click();
  // Several channels are offered to an account with a phone; pick the e-mail.
  const choice = page.getByText('Onde enviamos o código?');
  const codeForm = page.getByRole('heading', { name: 'Digite o código' });
  await expect(choice.or(codeForm)).toBeVisible();
  if (await choice.isVisible()) await page.getByRole('button', { name: /^E-mail/ }).click();
}

test.describe('sign-in by code and password recovery', () => {
  test.fixme(true, 'the service answers request-code, verify-code and forgot-password later today');

  test('signs in with a code sent by e-mail, typed in groups of three', async ({ page }) => {
    await requestCodeByEmail(page);

    await expect(page.getByRole('heading', { name: 'Digite o código' })).toBeVisible();
    await expect(page.getByText(/^Enviamos um código de 9 dígitos por E-mail/)).toBeVisible();
    await expect(page.getByRole('timer')).toHaveText(/^Expira em (10:00|9:5\d)$/);
    await expect(page.getByRole('button', { name: /^Reenviar em \d+s$/ })).toBeDisabled();

    const code = await lastLoginCode(service(), BRUNO.email);
    const field = page.getByLabel('Código de acesso');
    await field.pressSequentially(code);
    await expect(field).toHaveValue(`${code.slice(0, 3)} ${code.slice(3, 6)} ${code.slice(6)}`);
    await page.getByRole('button', { name: 'Entrar', exact: true }).click();
    await expect(signedInUser(page, BRUNO.name)).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('korvel.lastUsername'))).toBe(
      BRUNO.email,
    );
  });

  test('a wrong code keeps the code form with the service error', async ({ page }) => {
    await requestCodeByEmail(page);
    await page.getByLabel('Código de acesso').fill('000000000');
    await page.getByRole('button', { name: 'Entrar', exact: true }).click();
    await expect(page.getByRole('alert')).not.toBeEmpty();
    await expect(page.getByLabel('Código de acesso')).toBeVisible();
    await expect(moduleRail(page)).toHaveCount(0);
  });

  test('the recovery request answers the same for known and unknown e-mails', async ({ page }) => {
    const answers: string[] = [];
    for (const address of [BRUNO.email, 'ninguem@demo.korvel.test']) {
      await page.goto(service().url);
      await page.getByRole('button', { name: 'Esqueci a senha' }).click();
      await page.getByLabel('E-mail corporativo').fill(address);
      await page.getByRole('button', { name: 'Enviar instruções' }).click();
      await expect(page.getByRole('heading', { name: 'Verifique seu e-mail' })).toBeVisible();
      answers.push(await page.getByRole('status').innerText());
    }
    expect(answers[0]).toBe(answers[1]);
    expect(await messagesTo(service(), BRUNO.email)).not.toEqual([]);
    expect(await messagesTo(service(), 'ninguem@demo.korvel.test')).toEqual([]);
  });
});
