import { expect, test } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn, storedToken } from '../signIn';

const SESSION_TTL_SECONDS = 2;
const service = serviceForThisFile({ sessionTtlSeconds: SESSION_TTL_SECONDS });

test('an expired session at start leads to the sign-in screen', async ({ page, request }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  const token = await storedToken(page);
  await expect
    .poll(
      async () =>
        (
          await request.get(`${service().url}/api/korvel/me`, {
            headers: { Authorization: `Bearer ${token}` },
          })
        ).status(),
      { timeout: (SESSION_TTL_SECONDS + 5) * 1000 },
    )
    .toBe(401);
  await page.reload();
  await expect(page.getByLabel('Senha', { exact: true })).toBeVisible();
  await expect(moduleRail(page)).toHaveCount(0);
  await expect.poll(() => storedToken(page)).toBeNull();
});
