import { expect, test, type Page } from '@playwright/test';
import { lastLoginCode, messagesTo } from '../outbox';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signedInUser, signIn } from '../signIn';

const service = serviceForThisFile();

// The service sends one code per address a minute: each test asks for a different account's.
const LUCAS = { email: 'lucas.oliveira@demo.korvel.test' };
const TATIANE = {
  email: 'tatiane.rocha@demo.korvel.test',
  phone: '+55 11 99810-1014',
};

async function askForCode(page: Page, email: string) {
  await page.goto(service().url);
  await page.getByRole('button', { name: 'Entrar com código' }).click();
  await page.getByLabel('E-mail da conta').fill(email);
  await page.getByRole('button', { name: 'Continuar' }).click();
}

/** An account with a phone is offered its three channels; this picks the e-mail. */
async function requestCodeByEmail(page: Page, email: string) {
  await askForCode(page, email);
  await expect(page.getByText('Onde enviamos o código?')).toBeVisible();
  await page.getByRole('button', { name: /^E-mail/ }).click();
}

test.describe('sign-in by code and password recovery', () => {
  test('signs in with a code sent by e-mail, typed in groups of three', async ({ page }) => {
    await askForCode(page, BRUNO.email);
    await expect(page.getByText('Onde enviamos o código?')).toBeVisible();
    const channels = page.getByRole('button', { name: /^(E-mail|SMS|WhatsApp)\b/ });
    await expect(channels).toHaveText([
      /^E-mailb•+a@demo\.korvel\.test$/,
      /^SMS•••• •••• 1005$/,
      /^WhatsApp•••• •••• 1005$/,
    ]);
    await page.getByRole('button', { name: /^E-mail/ }).click();

    await expect(page.getByRole('heading', { name: 'Digite o código' })).toBeVisible();
    await expect(page.getByText(/^Enviamos um código de 9 dígitos por E-mail/)).toBeVisible();
    await expect(page.getByRole('timer')).toHaveText(/^Expira em (10:00|9:5\d)$/);
    await expect(page.getByRole('button', { name: /^Reenviar em \d+s$/ })).toBeDisabled();
    await expect(page.getByRole('button', { name: 'Usar outro canal' })).toBeVisible();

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
    await requestCodeByEmail(page, LUCAS.email);
    await page.getByLabel('Código de acesso').fill('000000000');
    await page.getByRole('button', { name: 'Entrar', exact: true }).click();
    await expect(page.getByRole('alert')).not.toBeEmpty();
    await expect(page.getByLabel('Código de acesso')).toBeVisible();
    await expect(moduleRail(page)).toHaveCount(0);
  });

  test('an account without a phone gets its code by e-mail with no channel to choose', async ({
    page,
  }) => {
    await signIn(page, service().url, TATIANE.email, service().password);
    await moduleRail(page).getByRole('button', { name: 'Configurações' }).click();
    const settings = page.getByRole('dialog', { name: 'Configurações' });
    await settings.getByRole('button', { name: 'Editar perfil' }).click();
    const editor = page.getByRole('dialog', { name: 'Editar perfil' });
    await editor.getByLabel('Telefone').fill('');
    // The phone receives codes: removing it takes the password.
    await editor.getByLabel('Senha da conta').fill(service().password);
    await editor.getByRole('button', { name: 'Salvar' }).click();
    await expect(editor).toHaveCount(0);
    await settings.getByRole('button', { name: 'Sair da conta' }).click();
    await expect(moduleRail(page)).toHaveCount(0);

    await askForCode(page, TATIANE.email);
    await expect(page.getByRole('heading', { name: 'Digite o código' })).toBeVisible();
    await expect(
      page.getByText(/^Enviamos um código de 9 dígitos por E-mail para t•+a@demo\.korvel\.test\.$/),
    ).toBeVisible();
    await expect(page.getByText('Onde enviamos o código?')).toHaveCount(0);
    await expect(page.getByRole('button', { name: 'Usar outro canal' })).toHaveCount(0);
    expect(await lastLoginCode(service(), TATIANE.email)).toMatch(/^\d{9}$/);
    // The old phone is only told that it was removed; no code goes to it.
    const toPhone = await messagesTo(service(), TATIANE.phone);
    expect(toPhone.map((message) => message.text)).toEqual([
      expect.stringContaining('o telefone que recebe os códigos de acesso foi removido'),
    ]);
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
