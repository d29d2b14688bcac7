import { expect, test, type Page } from '@playwright/test';
import { serviceForThisFile } from '../service';
import { fillCredentials, moduleRail, signedInUser, signIn } from '../signIn';
import { TOTP_STEP_MS, totp } from '../totp';

const service = serviceForThisFile();

// An account of its own, so that turning the factor on leaves the other files' accounts alone.
const JULIANA = { email: 'juliana.souza@demo.korvel.test', name: 'Juliana Souza' };
const LUCAS = { email: 'lucas.oliveira@demo.korvel.test', name: 'Lucas Oliveira' };

async function openSecurity(page: Page) {
  await moduleRail(page).getByRole('button', { name: 'Configurações' }).click();
  return page.getByRole('dialog', { name: 'Configurações' });
}

/** The app's first code after the one shown at `usedAt`, waiting for it to come up. */
async function nextTotp(secret: string, usedAt: number): Promise<string> {
  const nextStepAt = (Math.floor(usedAt / TOTP_STEP_MS) + 1) * TOTP_STEP_MS;
  await new Promise((resolve) => setTimeout(resolve, Math.max(0, nextStepAt - Date.now())));
  return totp(secret);
}

test.describe('the second sign-in factor', () => {
  test('is turned on with the app code, then asked at every sign-in, then turned off', async ({
    page,
  }) => {
    // Up to one app code's lifetime waiting for a fresh code.
    test.setTimeout(120_000);
    await signIn(page, service().url, JULIANA.email, service().password);
    const settings = await openSecurity(page);
    await expect(
      settings.getByText('Desativada: sua conta entra apenas com a senha ou código de acesso.'),
    ).toBeVisible();
    await settings.getByRole('button', { name: 'Ativar', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Verificação em duas etapas' });
    // A session alone does not turn the factor on: the password is asked first.
    await expect(dialog.getByRole('button', { name: 'Ativar agora' })).toBeDisabled();
    await dialog.getByLabel('Senha da conta').fill(service().password);
    await dialog.getByRole('button', { name: 'Ativar agora' }).click();
    await expect(dialog.getByAltText('QR Code do segundo fator')).toBeVisible();
    const secret = (await dialog.locator('code').innerText()).trim();
    const enabledAt = Date.now();
    await dialog.getByLabel('Código do app').fill(totp(secret, enabledAt));
    await dialog.getByRole('button', { name: 'Ativar', exact: true }).click();
    await expect(dialog.getByText(/Guarde o acesso ao app autenticador/)).toBeVisible();
    await dialog.getByRole('button', { name: 'Concluir' }).click();
    await expect(
      settings.getByText('Ativa: o login pede um código do seu app autenticador.'),
    ).toBeVisible();

    await settings.getByRole('button', { name: 'Sair da conta' }).click();
    await fillCredentials(page, JULIANA.email, service().password);
    await expect(page.getByRole('heading', { name: 'Verificação em duas etapas' })).toBeVisible();
    await page.getByLabel('Código de autenticação').fill('000000');
    await page.getByRole('button', { name: 'Verificar e entrar' }).click();
    await expect(page.getByRole('alert')).not.toBeEmpty();
    // Each code is taken once: the app's code that turned the factor on no longer signs in.
    await page.getByLabel('Código de autenticação').fill(totp(secret, enabledAt));
    const replayed = page.waitForResponse((response) =>
      response.url().endsWith('/api/membership/auth/2fa/login'),
    );
    await page.getByRole('button', { name: 'Verificar e entrar' }).click();
    expect((await replayed).status()).toBe(401);
    await expect(page.getByRole('alert')).not.toBeEmpty();
    await page.getByLabel('Código de autenticação').fill(await nextTotp(secret, enabledAt));
    await page.getByRole('button', { name: 'Verificar e entrar' }).click();
    await expect(signedInUser(page, JULIANA.name)).toBeVisible();

    const again = await openSecurity(page);
    await again.getByRole('button', { name: 'Gerenciar' }).click();
    await dialog.getByRole('button', { name: 'Desativar verificação em duas etapas' }).click();
    await dialog.getByLabel('Senha da conta').fill('senha-errada');
    await dialog.getByRole('button', { name: 'Desativar', exact: true }).click();
    await expect(dialog.getByRole('alert')).not.toBeEmpty();
    await dialog.getByLabel('Senha da conta').fill(service().password);
    await dialog.getByRole('button', { name: 'Desativar', exact: true }).click();
    await expect(dialog.getByText('Você pode ativar de novo quando quiser.')).toBeVisible();
  });

  test('hands out recovery codes once, and each signs in once without the app', async ({
    page,
  }) => {
    await signIn(page, service().url, LUCAS.email, service().password);
    const settings = await openSecurity(page);
    await settings.getByRole('button', { name: 'Ativar', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Verificação em duas etapas' });
    await dialog.getByLabel('Senha da conta').fill(service().password);
    await dialog.getByRole('button', { name: 'Ativar agora' }).click();
    await expect(dialog.getByAltText('QR Code do segundo fator')).toBeVisible();
    const secret = (await dialog.locator('code').innerText()).trim();
    await dialog.getByLabel('Código do app').fill(totp(secret));
    await dialog.getByRole('button', { name: 'Ativar', exact: true }).click();

    const list = dialog.getByRole('list', { name: 'Códigos de recuperação' });
    await expect(list.getByRole('listitem')).toHaveCount(10);
    await expect(dialog.getByRole('note')).toContainText('não serão mostrados de novo');
    await expect(dialog.getByRole('button', { name: 'Copiar códigos' })).toBeVisible();
    const codes = (await list.getByRole('listitem').allInnerTexts()).map((code) => code.trim());
    expect(new Set(codes).size).toBe(10);
    await dialog.getByRole('button', { name: 'Concluir' }).click();

    await settings.getByRole('button', { name: 'Sair da conta' }).click();
    await fillCredentials(page, LUCAS.email, service().password);
    await page.getByRole('button', { name: 'Usar um código de recuperação' }).click();
    await page.getByLabel('Código de recuperação').fill(codes[0].toUpperCase());
    await page.getByRole('button', { name: 'Verificar e entrar' }).click();
    await expect(signedInUser(page, LUCAS.name)).toBeVisible();

    // The code is spent: the next sign-in refuses it.
    const again = await openSecurity(page);
    await again.getByRole('button', { name: 'Sair da conta' }).click();
    await fillCredentials(page, LUCAS.email, service().password);
    await page.getByRole('button', { name: 'Usar um código de recuperação' }).click();
    await page.getByLabel('Código de recuperação').fill(codes[0]);
    await page.getByRole('button', { name: 'Verificar e entrar' }).click();
    await expect(page.getByRole('alert')).toHaveText('Código de recuperação inválido ou já usado.');
    await page.getByLabel('Código de recuperação').fill(codes[1]);
    await page.getByRole('button', { name: 'Verificar e entrar' }).click();
    await expect(signedInUser(page, LUCAS.name)).toBeVisible();
  });
});
