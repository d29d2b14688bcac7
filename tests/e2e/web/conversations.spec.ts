import { expect, test } from '@playwright/test';
import { seriousViolations } from '../axe';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn } from '../signIn';
import {
  closeSignedInWindows,
  composer,
  directConversationWindows,
  JULIANA,
  message,
  openConversation,
  send,
  signedInWindow,
} from '../conversation';

const service = serviceForThisFile();
// Most flows sign in two people in windows of their own; each sign-in takes seconds on a busy machine.
test.describe.configure({ timeout: 180_000 });
test.afterEach(closeSignedInWindows);

test('the empty conversation list, its dialog and the teams screen pass axe', async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await moduleRail(page).getByRole('button', { name: 'Conversas', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Suas conversas' })).toBeVisible();
  expect(await seriousViolations(page, '.msg-panel')).toEqual([]);

  await page.getByRole('button', { name: 'Nova conversa' }).first().click();
  const dialog = page.getByRole('dialog', { name: 'Nova conversa' });
  await expect(dialog.getByRole('button', { name: 'Conversar' })).toBeDisabled();
  expect(await seriousViolations(page, '.dialog')).toEqual([]);
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);

  await moduleRail(page).getByRole('button', { name: 'Equipes', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Equipes', exact: true, level: 1 })).toBeVisible();
  await page.getByRole('button', { name: 'Nova equipe' }).first().click();
  await expect(page.getByRole('dialog', { name: 'Nova equipe' })).toBeVisible();
  expect(await seriousViolations(page, '.dialog')).toEqual([]);
});

test('a message sent in one window arrives live in the other, announced once', async ({
  browser,
}) => {
  const { bruno, juliana } = await directConversationWindows(browser, service());
  await send(bruno, 'Juliana', 'Bom dia, **Juliana**!');
  await expect(message(juliana, 'Bom dia')).toBeVisible();
  const announcer = juliana
    .getByRole('region', { name: BRUNO.name })
    .locator('[aria-live="polite"]');
  await expect(announcer).toHaveText('Nova mensagem de Bruno Costa: Bom dia, **Juliana**!');
  await expect(message(juliana, 'Bom dia').locator('strong')).toHaveText('Juliana');
  await expect(message(bruno, 'Bom dia').getByRole('img', { name: 'Lida' })).toBeVisible();
});

test('reply, react, edit, pin and delete reach the other window', async ({ browser }) => {
  const { bruno, juliana } = await directConversationWindows(browser, service());
  await send(bruno, 'Juliana', 'Pode revisar o contrato?');
  const received = message(juliana, 'Pode revisar');
  await received.hover();
  await received.getByRole('button', { name: 'Responder' }).click();
  await expect(juliana.getByText('Respondendo a Bruno Costa')).toBeVisible();
  await send(juliana, 'Bruno', 'Claro, até as 15h');
  await expect(message(bruno, 'Claro').locator('blockquote')).toContainText('Pode revisar');

  await received.hover();
  await received.getByRole('button', { name: 'Reagir 👍' }).click();
  await expect(message(bruno, 'Pode revisar').getByRole('button', { name: '👍 1' })).toBeVisible();

  const own = message(bruno, 'Pode revisar');
  await own.hover();
  await own.getByRole('button', { name: 'Mais', exact: true }).click();
  await bruno.getByRole('menuitem', { name: 'Editar' }).click();
  await bruno
    .getByRole('textbox', { name: 'Editar mensagem' })
    .fill('Pode revisar o contrato hoje?');
  await bruno.keyboard.press('Enter');
  await expect(message(juliana, 'contrato hoje')).toContainText('editado');

  await own.hover();
  await own.getByRole('button', { name: 'Mais', exact: true }).click();
  await bruno.getByRole('menuitem', { name: 'Fixar no chat' }).click();
  await expect(bruno.getByText('Mensagem fixada no chat.')).toBeVisible();
  await expect(juliana.getByText('Mensagem fixada', { exact: true })).toBeVisible();

  bruno.once('dialog', (dialog) => void dialog.accept());
  await own.hover();
  await own.getByRole('button', { name: 'Mais', exact: true }).click();
  await bruno.getByRole('menuitem', { name: 'Excluir mensagem' }).click();
  await expect(message(juliana, 'contrato hoje')).toHaveCount(0);
});

test('search in the conversation finds loaded messages', async ({ browser }) => {
  const bruno = await signedInWindow(browser, service(), BRUNO);
  await openConversation(bruno, JULIANA.name);
  await send(bruno, 'Juliana', 'Orçamento do baile');
  await send(bruno, 'Juliana', 'Outra coisa');
  await bruno.getByRole('button', { name: 'Buscar na conversa' }).click();
  await bruno.getByRole('textbox', { name: 'Buscar nesta conversa' }).fill('orçamento');
  await expect(bruno.getByText('1 resultado')).toBeVisible();
  await expect(message(bruno, 'Outra coisa')).toHaveCount(0);
});

test('an attachment uploads with progress and arrives as a file', async ({ browser }) => {
  const { bruno, juliana } = await directConversationWindows(browser, service());
  await bruno.getByLabel('Escolher arquivos').setInputFiles({
    name: 'ata.pdf',
    mimeType: 'application/pdf',
    buffer: Buffer.alloc(300_000, 1),
  });
  await expect(bruno.getByRole('list', { name: 'Anexos' }).getByText('293 KB')).toBeVisible();
  await bruno.getByRole('button', { name: 'Enviar', exact: true }).click();
  await expect(juliana.getByRole('link', { name: 'Baixar ata.pdf' })).toBeVisible();
});

test('a scheduled message is accepted and leaves the box empty', async ({ browser }) => {
  const bruno = await signedInWindow(browser, service(), BRUNO);
  await openConversation(bruno, JULIANA.name);
  await composer(bruno, 'Juliana').fill('Lembrete da reunião');
  await bruno.getByRole('button', { name: 'Agendar mensagem' }).click();
  await bruno.getByRole('button', { name: 'Agendar', exact: true }).click();
  await expect(bruno.getByText('Mensagem agendada.')).toBeVisible();
  await expect(composer(bruno, 'Juliana')).toHaveValue('');
});

test('a draft survives a reload of the window', async ({ browser }) => {
  const bruno = await signedInWindow(browser, service(), BRUNO);
  await openConversation(bruno, JULIANA.name);
  const saved = bruno.waitForResponse(
    (response) =>
      response.url().endsWith('/draft') &&
      (response.request().postData() ?? '').includes('meio escrito'),
  );
  await composer(bruno, 'Juliana').fill('meio escrito');
  expect((await saved).ok()).toBe(true);
  await bruno.reload();
  await openConversation(bruno, JULIANA.name);
  await expect(composer(bruno, 'Juliana')).toHaveValue('meio escrito');
});

test('the conversation view, composer, menus and pickers pass axe', async ({ browser }) => {
  const bruno = await signedInWindow(browser, service(), BRUNO);
  await openConversation(bruno, JULIANA.name);
  await send(bruno, 'Juliana', 'Olá [anim:party-popper] https://exemplo.com.br/agenda');
  expect(await seriousViolations(bruno, '.msg-thread')).toEqual([]);
  const own = message(bruno, 'Olá');
  await own.hover();
  await own.getByRole('button', { name: 'Mais', exact: true }).click();
  expect(await seriousViolations(bruno, '.kit-menu')).toEqual([]);
  await bruno.keyboard.press('Escape');
  await own.getByRole('button', { name: 'Ver mais emojis' }).click();
  expect(await seriousViolations(bruno, '.msg-picker')).toEqual([]);
  await bruno.keyboard.press('Escape');
  await bruno.getByRole('button', { name: 'Enviar emoji animado' }).click();
  expect(await seriousViolations(bruno, '.msg-picker')).toEqual([]);
});

test('a team with a channel is created and opened', async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await moduleRail(page).getByRole('button', { name: 'Equipes', exact: true }).click();
  await page.getByRole('button', { name: 'Nova equipe' }).first().click();
  await page.getByRole('textbox', { name: 'Nome da equipe' }).fill('Formaturas 2026');
  await page
    .getByRole('dialog', { name: 'Nova equipe' })
    .getByRole('button', { name: 'Criar equipe' })
    .click();
  await expect(page.getByRole('button', { name: 'Formaturas 2026', exact: true })).toBeVisible();
  await expect(
    page.getByRole('feed', { name: 'Mensagens' }).or(page.getByText('Diga olá')),
  ).toBeVisible();
});
