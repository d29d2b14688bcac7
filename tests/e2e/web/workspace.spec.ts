import { expect, test, type Page } from '@playwright/test';
import { composer } from '../conversation';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn } from '../signIn';

const service = serviceForThisFile();

const GATED = [
  'Suporte',
  'Agenda',
  'Agenda Estúdio',
  'Formandos',
  'Atendimento Formandos',
  'Administração',
];

const EVERY_GATED_BUT_ADMIN = GATED.filter((label) => label !== 'Administração');

interface RailCase {
  who: string;
  email: string;
  /**
   * Changes to the service's answer about the signed-in person. The demo organisation has one
   * administrator, who is also the communicator's, and the service offers no way to make another:
   * these cases take a real account and give it other roles and permissions in the answer.
   */
  rewrite?: { roles: string[]; permissions?: string[] };
  shows: string[];
}

const RAILS: RailCase[] = [
  { who: 'the communicator administrator', email: 'admin@demo.korvel.test', shows: GATED },
  {
    who: "an administrator whose e-mail is not the communicator's",
    email: 'tatiane.rocha@demo.korvel.test',
    rewrite: { roles: ['Admin'] },
    shows: EVERY_GATED_BUT_ADMIN,
  },
  {
    who: 'the communicator administrator without any role or permission',
    email: 'admin@demo.korvel.test',
    rewrite: { roles: [], permissions: [] },
    shows: ['Administração'],
  },
  { who: 'a support analyst', email: 'camila.ferreira@demo.korvel.test', shows: ['Suporte'] },
  { who: 'the director', email: 'helena.duarte@demo.korvel.test', shows: ['Agenda', 'Formandos'] },
  { who: 'a designer without permissions', email: 'patricia.gomes@demo.korvel.test', shows: [] },
];

for (const rail of RAILS) {
  test(`the rail and the settings panel of ${rail.who} offer exactly the modules they may open`, async ({
    page,
  }) => {
    await page.setViewportSize({ width: 1280, height: 1400 });
    const { rewrite } = rail;
    if (rewrite) {
      await page.route('**/api/korvel/me', async (route) => {
        const response = await route.fetch();
        const me = (await response.json()) as Record<string, unknown>;
        await route.fulfill({ response, json: { ...me, ...rewrite } });
      });
    }
    await signIn(page, service().url, rail.email, service().password);
    const modules = moduleRail(page);
    await expect(modules.getByRole('button', { name: 'Conversas', exact: true })).toBeVisible();
    await modules.getByRole('button', { name: 'Configurações' }).click();
    const panel = page.getByRole('dialog', { name: 'Configurações' });
    await expect(panel.getByRole('switch', { name: 'Exibir Quadros' })).toBeVisible();
    for (const label of GATED) {
      const count = rail.shows.includes(label) ? 1 : 0;
      await expect(
        modules.getByRole('button', { name: label, exact: true }),
        `${label} on the rail of ${rail.who}`,
      ).toHaveCount(count);
      await expect(
        panel.getByRole('switch', { name: `Exibir ${label}`, exact: true }),
        `${label} in the settings of ${rail.who}`,
      ).toHaveCount(count);
    }
  });
}

test('a module hidden in one browser stays hidden in another one of the same person', async ({
  browser,
}) => {
  // Two sign-ins: more than the default time on a busy machine.
  test.setTimeout(90_000);
  const first = await browser.newContext();
  const firstPage = await first.newPage();
  await signIn(firstPage, service().url, BRUNO.email, service().password);
  // The change reaches the service after the save's pause; a new device then starts from it.
  const saved = firstPage.waitForResponse(
    (response) =>
      response.url().endsWith('/api/korvel/preferences') &&
      response.request().method() === 'POST' &&
      (response.request().postData() ?? '').includes('office'),
  );
  await moduleRail(firstPage).getByRole('button', { name: 'Configurações' }).click();
  await firstPage.getByRole('switch', { name: 'Exibir Office' }).click();
  await firstPage.keyboard.press('Escape');
  await expect(moduleRail(firstPage).getByRole('button', { name: 'Documentos' })).toHaveCount(0);
  expect((await saved).ok()).toBe(true);

  const second = await browser.newContext();
  const secondPage = await second.newPage();
  await signIn(secondPage, service().url, BRUNO.email, service().password);
  await expect(moduleRail(secondPage).getByRole('button', { name: 'Quadros' })).toBeVisible();
  await expect(moduleRail(secondPage).getByRole('button', { name: 'Documentos' })).toHaveCount(0);
  await first.close();
  await second.close();
});

async function searchPeople(page: Page, query: string) {
  await page.keyboard.press('Control+k');
  await page.getByRole('combobox').fill(query);
  return page.getByRole('dialog', { name: 'Buscar' }).getByRole('group', { name: 'Pessoas' });
}

const PEOPLE_FROM_THE_PALETTE = [
  {
    who: 'someone with a direct conversation opens it',
    query: 'juliana',
    option: 'Juliana Souza Atendente',
    shows: (page: Page) => composer(page, 'Juliana'),
  },
  {
    who: 'someone without one opens the people directory',
    query: 'helena',
    option: 'Helena Duarte Diretora-presidente (CEO)',
    shows: (page: Page) => page.getByRole('heading', { name: 'Pessoas', exact: true }),
  },
];

for (const person of PEOPLE_FROM_THE_PALETTE) {
  test(`choosing in the palette ${person.who}`, async ({ page }) => {
    await signIn(page, service().url, BRUNO.email, service().password);
    const people = await searchPeople(page, person.query);
    await people.getByRole('option', { name: person.option, exact: true }).click();
    await expect(page.getByRole('dialog', { name: 'Buscar' })).toHaveCount(0);
    await expect(person.shows(page)).toBeVisible();
  });
}

test('the palette finds people by e-mail: colleagues from the list, outsiders by a look-up', async ({
  page,
}) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  const lookups: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('/api/korvel/users/lookup')) lookups.push(request.url());
  });
  let people = await searchPeople(page, ' JULIANA.Souza@demo.korvel.test ');
  await expect(people.getByRole('option')).toHaveCount(1);
  await expect(people.getByRole('option', { name: 'Juliana Souza Atendente' })).toBeVisible();
  await page.keyboard.press('Escape');

  people = await searchPeople(page, 'Contato@GraficaAurora.example');
  await expect(
    people.getByRole('option', { name: 'Vera Nunes contato@graficaaurora.example · Externo' }),
  ).toBeVisible();
  // Only the address nobody in the list has went to the service.
  expect(lookups.map((url) => new URL(url).searchParams.get('email'))).toEqual([
    'contato@graficaaurora.example',
  ]);
});
