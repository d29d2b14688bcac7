import { expect, test, type Page, type Request } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import {
  brunoAndJulianaWindows,
  closeSignedInWindows,
  composer,
  directConversationWindows,
  JULIANA,
  message,
  openConversation,
  send,
} from '../conversation';
import { moduleRail } from '../signIn';

const service = serviceForThisFile();
// Two people sign in, each in a window of their own; each sign-in takes seconds on a busy machine.
test.describe.configure({ timeout: 180_000 });
test.afterEach(closeSignedInWindows);

function conversationRow(page: Page, name: string) {
  return page
    .getByRole('complementary', { name: 'Conversas' })
    .getByRole('listitem')
    .filter({
      has: page.getByRole('button', { name: new RegExp(name) }),
    });
}

/** How many draft saves the page has sent, from now on, and not yet seen answered. */
function draftSavesInFlight(page: Page): () => number {
  const open = new Set<Request>();
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().endsWith('/draft')) open.add(request);
  });
  const answered = (request: Request) => open.delete(request);
  page.on('requestfinished', answered);
  page.on('requestfailed', answered);
  return () => open.size;
}

test('a sent reply does not come back as a draft after switching away and back', async ({
  browser,
}) => {
  const { bruno, juliana } = await brunoAndJulianaWindows(browser, service());
  // The window's own timers (the draft save's delay) move when the test says so.
  await juliana.clock.install();
  await openConversation(bruno, JULIANA.name);
  await openConversation(juliana, BRUNO.name);
  await send(bruno, 'Juliana', 'Pode confirmar o horário do ensaio?');

  const question = message(juliana, 'confirmar o horário');
  await question.hover();
  await question.getByRole('button', { name: 'Responder' }).click();
  await expect(juliana.getByText('Respondendo a Bruno Costa')).toBeVisible();
  const saves = draftSavesInFlight(juliana);
  await send(juliana, 'Bruno', 'Confirmado, às 14h');
  await expect(message(bruno, 'Confirmado, às 14h')).toBeVisible();
  await expect(composer(juliana, 'Bruno')).toHaveValue('');
  await expect(juliana.getByText('Respondendo a Bruno Costa')).toHaveCount(0);

  // Well past the draft's save delay, and every save it started has been answered.
  await juliana.clock.runFor(5_000);
  await expect.poll(saves).toBe(0);

  await moduleRail(juliana).getByRole('button', { name: 'Equipes', exact: true }).click();
  await openConversation(juliana, BRUNO.name);
  await expect(composer(juliana, 'Bruno')).toBeEnabled();
  await expect(composer(juliana, 'Bruno')).toHaveValue('');
  await expect(juliana.getByText('Respondendo a')).toHaveCount(0);

  await juliana.reload();
  await openConversation(juliana, BRUNO.name);
  await expect(composer(juliana, 'Bruno')).toBeEnabled();
  await expect(composer(juliana, 'Bruno')).toHaveValue('');
});

test('a message sent during a network drop shows in the open conversation once back, unread nowhere', async ({
  browser,
}) => {
  const { bruno, juliana } = await directConversationWindows(browser, service());
  await send(juliana, 'Bruno', 'Antes da queda');
  await expect(message(bruno, 'Antes da queda')).toBeVisible();

  const banner = bruno.getByRole('status').filter({ hasText: /conex/i });
  await bruno.context().setOffline(true);
  await expect(banner).toHaveText('Sem conexão. Suas conversas serão atualizadas ao reconectar.');
  await send(juliana, 'Bruno', 'Enviada durante a queda');
  await expect(message(juliana, 'Enviada durante a queda')).toBeVisible();

  await bruno.context().setOffline(false);
  await expect(message(bruno, 'Enviada durante a queda')).toBeVisible({
    timeout: 20_000,
  });
  // Live delivery works again too.
  await send(juliana, 'Bruno', 'Depois da volta');
  await expect(message(bruno, 'Depois da volta')).toBeVisible();

  const row = conversationRow(bruno, JULIANA.name);
  await expect(row).toContainText('Depois da volta');
  await expect(row.locator('.msg-badge')).toHaveCount(0);
  await expect(
    moduleRail(bruno).getByRole('button', { name: 'Conversas', exact: true }),
  ).not.toContainText(/\d/);
});
