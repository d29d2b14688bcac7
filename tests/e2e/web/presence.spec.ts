import { expect, test, type Page } from '@playwright/test';
import { JULIANA, signedInWindow } from '../conversation';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signedInUser, signIn } from '../signIn';

const service = serviceForThisFile();

const AUTO_AWAY_MS = 5 * 60_000;
const IDLE_CHECK_MS = 15_000;

async function choosePresence(page: Page, name: string, label: string) {
  // Until the window's live connection is counted in, the service still shows the person offline.
  await expect(signedInUser(page, name)).not.toHaveAccessibleDescription('Offline');
  await signedInUser(page, name).click();
  await page.getByRole('menuitemradio', { name: label }).click();
  await expect(signedInUser(page, name)).toHaveAccessibleDescription(label);
}

/** The presence statuses this page sends to the service, in order. */
function sentPresences(page: Page): string[] {
  const sent: string[] = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/api/korvel/presence') && request.method() === 'POST') {
      sent.push((request.postDataJSON() as { status: string }).status);
    }
  });
  return sent;
}

test('a presence chosen in one window reaches the same person elsewhere and a colleague', async ({
  browser,
}) => {
  // Three sign-ins: more than the default time on a busy machine.
  test.setTimeout(120_000);
  const first = await signedInWindow(browser, service(), BRUNO);
  const second = await signedInWindow(browser, service(), BRUNO);
  const colleague = await signedInWindow(browser, service(), JULIANA);
  await moduleRail(colleague).getByRole('button', { name: 'Pessoas', exact: true }).click();
  const brunoCard = colleague.getByRole('button', { name: /^Bruno Costa/ });

  for (const label of ['Ocupado', 'Não perturbe']) {
    await choosePresence(first, BRUNO.name, label);
    await expect(signedInUser(second, BRUNO.name)).toHaveAccessibleDescription(label);
    await expect(brunoCard).toContainText(label);
  }
  // The other window now keeps the new choice as its own.
  await signedInUser(second, BRUNO.name).click();
  await expect(second.getByRole('menuitemradio', { name: 'Não perturbe' })).toHaveAttribute(
    'aria-checked',
    'true',
  );
  for (const page of [first, second, colleague]) await page.context().close();
});

const IDLE_CASES = [
  {
    chosen: 'Disponível',
    status: 'available',
    person: { email: 'lucas.oliveira@demo.korvel.test', name: 'Lucas Oliveira' },
    whenIdle: 'Ausente',
  },
  {
    chosen: 'Ocupado',
    status: 'busy',
    person: { email: 'rafael.carvalho@demo.korvel.test', name: 'Rafael Carvalho' },
    whenIdle: 'Ausente',
  },
  {
    chosen: 'Não perturbe',
    status: 'dnd',
    person: { email: 'diego.martins@demo.korvel.test', name: 'Diego Martins' },
    whenIdle: 'Não perturbe',
  },
];

for (const { chosen, status, person, whenIdle } of IDLE_CASES) {
  test(`"${chosen}" left idle for five minutes shows "${whenIdle}", and activity restores "${chosen}"`, async ({
    page,
  }) => {
    await page.clock.install();
    const sent = sentPresences(page);
    await signIn(page, service().url, person.email, service().password);
    await choosePresence(page, person.name, chosen);
    const me = signedInUser(page, person.name);
    const sentBefore = sent.length;

    // Just short of the threshold nothing changes.
    await page.clock.fastForward(AUTO_AWAY_MS - IDLE_CHECK_MS);
    await expect(me).toHaveAccessibleDescription(chosen);
    await page.clock.fastForward(2 * IDLE_CHECK_MS);
    await expect(me).toHaveAccessibleDescription(whenIdle);
    if (whenIdle === chosen) {
      // Another check confirms that nothing was sent: the chosen presence is never replaced.
      await page.clock.fastForward(IDLE_CHECK_MS);
      await expect(me).toHaveAccessibleDescription(chosen);
      expect(sent.slice(sentBefore)).toEqual([]);
      return;
    }
    await expect.poll(() => sent.slice(sentBefore)).toEqual(['away']);

    await page.mouse.move(400, 300);
    await page.mouse.move(420, 320);
    await expect(me).toHaveAccessibleDescription(chosen);
    await expect.poll(() => sent.slice(sentBefore)).toEqual(['away', status]);
  });
}
