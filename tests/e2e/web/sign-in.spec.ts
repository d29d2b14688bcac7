import { expect, test } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { fillCredentials, moduleRail, signedInUser, signIn, storedToken } from '../signIn';

const service = serviceForThisFile();

test('signs in with e-mail and password and shows who is signed in', async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await expect(signedInUser(page, BRUNO.name)).toBeVisible();
  await expect(page.locator('#splash')).toHaveCount(0);
  expect(await storedToken(page)).toBeTruthy();
  expect(await page.evaluate(() => localStorage.getItem('korvel.lastUsername'))).toBe(BRUNO.email);
});

test.describe('refused sign-in stays on the credentials stage', () => {
  for (const { name, email, password, message } of [
    {
      name: 'wrong password',
      email: BRUNO.email,
      password: 'senha-errada',
      message: 'E-mail ou senha inválidos.',
    },
    {
      name: 'unknown e-mail',
      email: 'ninguem@demo.korvel.test',
      password: 'x',
      message: 'E-mail ou senha inválidos.',
    },
    {
      name: 'blank fields',
      email: '',
      password: '',
      message: 'Informe e-mail e senha.',
    },
    {
      name: 'password of spaces',
      email: BRUNO.email,
      password: '   ',
      message: 'Informe e-mail e senha.',
    },
  ]) {
    test(name, async ({ page }) => {
      await page.goto(service().url);
      await fillCredentials(page, email, password);
      await expect(page.getByRole('alert')).toHaveText(message);
      await expect(page.getByLabel('Senha', { exact: true })).toBeVisible();
      await expect(moduleRail(page)).toHaveCount(0);
    });
  }
});

test('a reload keeps the session', async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await page.reload();
  await expect(signedInUser(page, BRUNO.name)).toBeVisible();
  await expect(page.getByLabel('Senha', { exact: true })).toHaveCount(0);
});

test('"Sair da conta" ends the session, returns to the sign-in screen and forgets the token', async ({
  page,
  request,
}) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  const token = await storedToken(page);
  const requests: string[] = [];
  page.on('request', (sent) => requests.push(new URL(sent.url()).pathname));
  await signedInUser(page, BRUNO.name).click();
  await page.getByRole('menuitem', { name: 'Sair da conta' }).click();
  await expect(page.getByRole('button', { name: 'Entrar', exact: true })).toBeVisible();
  expect(await storedToken(page)).toBeNull();
  expect(requests.filter((path) => path.startsWith('/api/'))).toEqual([
    '/api/membership/auth/logout',
  ]);
  const me = await request.get(`${service().url}/api/korvel/me`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(me.status()).toBe(401);
  await page.reload();
  await expect(page.getByLabel('E-mail')).toHaveValue(BRUNO.email);
});

test('a stored token the service does not know leads to the sign-in screen', async ({ page }) => {
  await page.goto(service().url);
  await page.evaluate(() => localStorage.setItem('korvel.token', 'token-revogado'));
  await page.reload();
  await expect(page.getByLabel('Senha', { exact: true })).toBeVisible();
  await expect.poll(() => storedToken(page)).toBeNull();
});
