import { expect, test, type Locator, type Page } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { storedToken } from '../signIn';
import {
  brunoAndJulianaWindows,
  closeSignedInWindows,
  composer,
  directConversationWindows,
  JULIANA,
  message,
  openConversation,
  openConversationList,
  send,
  signedInWindow,
} from '../conversation';

const service = serviceForThisFile();
// Every flow signs in two people in windows of their own; each sign-in takes seconds on a busy machine.
test.describe.configure({ timeout: 180_000 });
test.afterEach(closeSignedInWindows);

const MARIANA = { email: 'mariana.lopes@demo.korvel.test', name: 'Mariana Lopes' };

/** Calls the service as the person signed in on `page`, the way a hand-made request would. */
async function callAs(page: Page, method: 'GET' | 'POST', path: string, data?: object) {
  const token = await storedToken(page);
  const headers = { Authorization: `Bearer ${token ?? ''}` };
  const url = new URL(path, service().url).toString();
  return method === 'GET'
    ? page.request.get(url, { headers })
    : page.request.post(url, { headers, data: data ?? {} });
}

function conversationButton(page: Page, name: string): Locator {
  return page
    .getByRole('complementary', { name: 'Conversas' })
    .getByRole('button', { name: new RegExp(`^${name}`) });
}

async function unreadBadge(row: Locator): Promise<number> {
  const badge = row.locator('.msg-badge');
  return (await badge.count()) === 0 ? 0 : Number(await badge.textContent());
}

async function channelIdByName(page: Page, name: string): Promise<string | undefined> {
  const listed = (await (await callAs(page, 'GET', '/api/korvel/channels')).json()) as {
    id: string;
    name: string;
  }[];
  return listed.find((channel) => channel.name === name)?.id;
}

/** Types into the window's search (the title bar's), and answers its list of results. */
async function searchEverything(page: Page, text: string): Promise<Locator> {
  const dialog = page.getByRole('dialog', { name: 'Buscar' });
  if (!(await dialog.isVisible())) {
    await page.getByRole('button', { name: /^Buscar pessoas, mensagens, agenda/ }).click();
  }
  await dialog
    .getByRole('combobox', { name: 'Buscar mensagens, pessoas, arquivos, tarefas e agenda...' })
    .fill(text);
  return dialog.getByRole('listbox', { name: 'Resultados' });
}

async function actionMenuOf(page: Page, item: Locator): Promise<Locator> {
  await item.hover();
  await item.getByRole('button', { name: 'Mais', exact: true }).click();
  return page.getByRole('menu', { name: 'Ações' });
}

test('only the author may change a message: others are offered a report, and the service refuses them', async ({
  browser,
}) => {
  const { bruno, juliana } = await directConversationWindows(browser, service());
  await send(bruno, 'Juliana', 'Proposta do fotógrafo anexada');

  const received = message(juliana, 'Proposta do fotógrafo');
  const menu = await actionMenuOf(juliana, received);
  await expect(menu.getByRole('menuitem')).toHaveText([
    'Responder',
    'Encaminhar',
    'Salvar para depois',
    'Criar tarefa',
    'Fixar no chat',
    'Marcar conversa como não lida',
    'Relatar esta mensagem',
  ]);
  await menu.getByRole('menuitem', { name: 'Relatar esta mensagem' }).click();
  await expect(juliana.getByRole('textbox', { name: 'Motivo do relato' })).toHaveValue(
    'Conteúdo inadequado',
  );
  await juliana.getByRole('button', { name: 'Relatar', exact: true }).click();
  await expect(
    juliana.getByText('Mensagem relatada. A equipe responsável foi avisada.'),
  ).toBeVisible();

  // What the menu does not offer, a hand-made request does not get either.
  const id = await received.getAttribute('data-mid');
  const forgedEdit = await callAs(juliana, 'POST', `/api/korvel/messages/${id}`, {
    text: 'Texto trocado por outra pessoa',
  });
  const forgedDelete = await callAs(juliana, 'POST', `/api/korvel/messages/${id}/delete`);
  expect([forgedEdit.status(), forgedDelete.status()]).toEqual([403, 403]);
  expect((await forgedEdit.json()) as unknown).toEqual({ error: expect.any(String) });

  // The author edits and deletes; the other window and its conversation list follow.
  const own = message(bruno, 'Proposta do fotógrafo');
  await (await actionMenuOf(bruno, own)).getByRole('menuitem', { name: 'Editar' }).click();
  await bruno
    .getByRole('textbox', { name: 'Editar mensagem' })
    .fill('Proposta do fotógrafo revisada');
  await bruno.keyboard.press('Enter');
  await expect(message(juliana, 'fotógrafo revisada')).toContainText('editado');
  await expect(message(juliana, 'Proposta do fotógrafo anexada')).toHaveCount(0);

  bruno.once('dialog', (dialog) => void dialog.accept());
  await (
    await actionMenuOf(bruno, own)
  )
    .getByRole('menuitem', { name: 'Excluir mensagem' })
    .click();
  await expect(bruno.getByText('Mensagem excluída.')).toBeVisible();
  await expect(message(juliana, 'fotógrafo revisada')).toHaveCount(0);
  const dm = await channelIdByName(juliana, BRUNO.name);
  const listed = await callAs(juliana, 'GET', `/api/korvel/channels/${dm}/messages`);
  expect(JSON.stringify(await listed.json())).not.toContain('fotógrafo');
});

test('unread counts and the mention badge follow the other window and clear once read', async ({
  browser,
}) => {
  const { bruno, juliana } = await brunoAndJulianaWindows(browser, service());
  await openConversation(bruno, JULIANA.name);
  await openConversationList(juliana);
  const row = conversationButton(juliana, BRUNO.name);
  const before = await unreadBadge(row);

  await send(bruno, 'Juliana', 'Chegou o contrato do buffet');
  await send(bruno, 'Juliana', 'Vou revisar agora');
  await expect(row.locator('.msg-badge')).toHaveText(String(before + 2));
  await expect(row).toContainText('Vou revisar agora');

  await bruno.getByRole('button', { name: 'Mencionar' }).click();
  await bruno
    .getByRole('list', { name: 'Mencionar' })
    .getByRole('button', { name: new RegExp(JULIANA.name) })
    .click();
  await expect(composer(bruno, 'Juliana')).toHaveValue(`@${JULIANA.name} `);
  await composer(bruno, 'Juliana').press('End');
  await composer(bruno, 'Juliana').pressSequentially('pode assinar hoje?');
  await composer(bruno, 'Juliana').press('Enter');
  await expect(row.locator('.msg-badge')).toHaveText('@1');

  await row.click();
  await expect(message(juliana, 'pode assinar hoje')).toBeVisible();
  await expect(row.locator('.msg-badge')).toHaveCount(0);
  // A message grouped with the one before keeps its tick beside it, shown under the pointer.
  const sent = message(bruno, 'pode assinar hoje');
  await sent.hover();
  await expect(sent.getByRole('img', { name: 'Lida' }).first()).toBeVisible();

  // Read in this window means read for the service too: a fresh window starts without a count.
  const again = await signedInWindow(browser, service(), JULIANA);
  await openConversationList(again);
  await expect(conversationButton(again, BRUNO.name)).toBeVisible();
  await expect(conversationButton(again, BRUNO.name).locator('.msg-badge')).toHaveCount(0);
});

test('a private channel is neither listed nor found by someone outside it', async ({ browser }) => {
  const mariana = await signedInWindow(browser, service(), MARIANA);
  const bruno = await signedInWindow(browser, service(), BRUNO);
  const financeiro = await channelIdByName(mariana, 'financeiro');
  expect(financeiro).toBeDefined();
  const posted = await callAs(mariana, 'POST', `/api/korvel/channels/${financeiro}/messages`, {
    text: 'Repasse de dezembro aprovado',
  });
  expect(posted.status()).toBe(200);

  // A member finds the channel and the message in the search...
  const memberResults = await searchEverything(mariana, 'Repasse de dezembro');
  await expect(memberResults.getByRole('option', { name: /Repasse de dezembro/ })).toBeVisible();
  const memberChannels = await searchEverything(mariana, 'financeiro');
  await expect(memberChannels.getByRole('option', { name: /^#financeiro/ })).toBeVisible();

  // ...someone outside finds neither, and gets nothing by asking the service directly.
  const outsiderResults = await searchEverything(bruno, 'Repasse de dezembro');
  await expect(
    outsiderResults.getByText('Nenhum resultado para “Repasse de dezembro”'),
  ).toBeVisible();
  const outsiderChannels = await searchEverything(bruno, 'financeiro');
  await expect(outsiderChannels.getByRole('option', { name: /#financeiro/ })).toHaveCount(0);
  await bruno.keyboard.press('Escape');
  await openConversationList(bruno);
  await bruno
    .getByRole('complementary', { name: 'Conversas' })
    .getByRole('textbox', { name: 'Buscar pessoas e grupos' })
    .fill('financeiro');
  await expect(conversationButton(bruno, 'financeiro')).toHaveCount(0);

  expect(await channelIdByName(bruno, 'financeiro')).toBeUndefined();
  const read = await callAs(bruno, 'GET', `/api/korvel/channels/${financeiro}/messages`);
  const write = await callAs(bruno, 'POST', `/api/korvel/channels/${financeiro}/messages`, {
    text: 'entrando sem convite',
  });
  expect([read.status(), write.status()]).toEqual([403, 403]);
  const hits = await callAs(bruno, 'GET', '/api/korvel/messages/search?q=Repasse');
  expect(await hits.json()).toEqual([]);
});
