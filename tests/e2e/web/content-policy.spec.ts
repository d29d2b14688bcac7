import { expect, test } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn } from '../signIn';

const service = serviceForThisFile();

declare global {
  interface Window {
    cspViolations?: string[];
  }
}

test('the web page carries the content policy and runs under it without a violation', async ({
  page,
}) => {
  const reported: string[] = [];
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) reported.push(message.text());
  });
  await page.addInitScript(() => {
    window.cspViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.cspViolations?.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });

  const answer = await page.goto(service().url);
  const headers = answer?.headers() ?? {};
  expect(headers['content-security-policy']).toContain("frame-ancestors 'none'");
  expect(headers['content-security-policy']).toMatch(/script-src 'self' 'sha256-[A-Za-z0-9+/=]+'/);
  expect(headers['x-frame-options']).toBe('DENY');

  // The sign-in screen, then the workspace with its realtime channel, pictures and animations.
  await signIn(page, service().url, BRUNO.email, service().password);
  await expect(moduleRail(page)).toBeVisible();
  await moduleRail(page).getByRole('button', { name: 'Pessoas', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Pessoas' })).toBeVisible();

  expect(await page.evaluate(() => window.cspViolations)).toEqual([]);
  expect(reported).toEqual([]);
});
