import { expect, test, type Locator, type Page } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { storedToken } from '../signIn';
import {
  closeSignedInWindows,
  JULIANA,
  message,
  openConversation,
  send,
  signedInWindow,
} from '../conversation';

const service = serviceForThisFile();
test.describe.configure({ timeout: 180_000 });
test.afterEach(closeSignedInWindows);

interface ListedTask {
  id: string;
  title: string;
  description?: string;
  status: string;
  createdBy: string;
  channelId?: string;
  channelName?: string;
  sourceMessageId?: string;
}

async function get<T>(page: Page, path: string): Promise<T> {
  const token = await storedToken(page);
  const response = await page.request.get(new URL(path, service().url).toString(), {
    headers: { Authorization: `Bearer ${token ?? ''}` },
  });
  expect(response.status()).toBe(200);
  return (await response.json()) as T;
}

async function actionMenuOf(page: Page, item: Locator): Promise<Locator> {
  await item.hover();
  await item.getByRole('button', { name: 'Mais', exact: true }).click();
  return page.getByRole('menu', { name: 'Ações' });
}

test('"Criar tarefa" on a message makes a task the service lists with its conversation and message', async ({
  browser,
}) => {
  const bruno = await signedInWindow(browser, service(), BRUNO);
  await openConversation(bruno, JULIANA.name);
  const text = '**Confirmar** o #buffet do baile';
  await send(bruno, 'Juliana', text);
  const sent = message(bruno, 'buffet do baile');
  await expect(sent).toHaveAttribute('data-mid', /\d+/);
  const messageId = await sent.getAttribute('data-mid');

  await (await actionMenuOf(bruno, sent)).getByRole('menuitem', { name: 'Criar tarefa' }).click();
  const title = bruno.getByRole('textbox', { name: 'Título da tarefa' });
  await expect(title).toHaveValue('Confirmar o buffet do baile');
  await title.fill('  Confirmar o buffet  ');
  await bruno.getByRole('button', { name: 'Criar', exact: true }).click();
  await expect(bruno.getByText('Tarefa criada a partir da mensagem.')).toBeVisible();

  const me = await get<{ id: string }>(bruno, '/api/korvel/me');
  const mine = await get<ListedTask[]>(bruno, '/api/korvel/tasks?mine=1');
  const created = mine.find((task) => task.sourceMessageId === messageId);
  expect(created).toMatchObject({
    title: 'Confirmar o buffet',
    description: text,
    status: 'open',
    createdBy: me.id,
    channelName: JULIANA.name,
  });
  const channels = await get<{ id: string; name: string }[]>(bruno, '/api/korvel/channels');
  expect(created?.channelId).toBe(channels.find((c) => c.name === JULIANA.name)?.id);
});
