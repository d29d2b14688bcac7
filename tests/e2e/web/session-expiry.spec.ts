import { expect, test } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, storedToken } from '../signIn';

const SESSION_TTL_SECONDS = 2;
const service = serviceForThisFile({ sessionTtlSeconds: SESSION_TTL_SECONDS });

// The token is taken from the service directly and left to expire before the page starts with it: signing in
// through the screens could itself outlast so short a session on a busy machine.
test('an expired session at start leads to the sign-in screen', async ({ page, request }) => {
  const signedIn = await request.post(`${service().url}/api/membership/auth/login`, {
    data: { username: BRUNO.email, password: service().password },
  });
  expect(signedIn.status()).toBe(200);
  const token = ((await signedIn.json()) as { data: { access_token: string } }).data.access_token;
  await expect
    .poll(
      async () =>
        (
          await request.get(`${service().url}/api/korvel/me`, {
            headers: { Authorization: `Bearer ${token}` },
          })
        ).status(),
      { timeout: (SESSION_TTL_SECONDS + 30) * 1000 },
    )
    .toBe(401);
  await page.goto(service().url);
  await page.evaluate((stored) => localStorage.setItem('korvel.token', stored), token);
  await page.reload();
  await expect(page.getByLabel('Senha', { exact: true })).toBeVisible();
  await expect(moduleRail(page)).toHaveCount(0);
  await expect.poll(() => storedToken(page)).toBeNull();
});
