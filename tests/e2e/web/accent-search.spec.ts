import { expect, test } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { message, openConversation, openConversationList, send } from '../conversation';
import { moduleRail, signIn } from '../signIn';

const service = serviceForThisFile();
test.describe.configure({ timeout: 120_000 });

// Every search is typed without the accents the names and texts carry.
test('searches find accented names and texts typed without accents, in every screen', async ({
  page,
}) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await openConversation(page, 'Juliana Souza');
  await send(page, 'Juliana', 'Reunião sobre a Ação de formatura');
  await send(page, 'Juliana', 'Outro assunto');
  await expect(message(page, 'Outro assunto')).toBeVisible();

  // In this conversation.
  await page.getByRole('button', { name: 'Buscar na conversa' }).click();
  await page.getByRole('textbox', { name: 'Buscar nesta conversa' }).fill('acao');
  await expect(page.getByText('1 resultado', { exact: true })).toBeVisible();
  await expect(message(page, 'Reunião sobre a Ação')).toBeVisible();
  await expect(message(page, 'Outro assunto')).toHaveCount(0);
  await page.getByRole('button', { name: 'Fechar busca' }).click();

  // The conversation list: the group "Baile de março".
  await openConversationList(page);
  const list = page.getByRole('complementary', { name: 'Conversas' });
  await list.getByRole('textbox', { name: 'Buscar pessoas e grupos' }).fill('MARCO');
  await expect(list.getByRole('button', { name: /Baile de março/ })).toBeVisible();
  await expect(list.getByRole('button', { name: /Juliana Souza/ })).toHaveCount(0);

  // People.
  await moduleRail(page).getByRole('button', { name: 'Pessoas', exact: true }).click();
  await page.getByRole('searchbox', { name: 'Buscar pessoas' }).fill('patricia');
  await expect(page.getByText('1 pessoa', { exact: true })).toBeVisible();
  await expect(page.getByRole('button', { name: /Patrícia Gomes/ })).toBeVisible();

  // The palette: a person, and the service's message hit, which it keeps and dates.
  await page.keyboard.press('Control+k');
  const palette = page.getByRole('dialog', { name: 'Buscar' });
  const query = palette.getByRole('combobox');
  await query.fill('patricia');
  const results = palette.getByRole('listbox', { name: 'Resultados' });
  await expect(results.getByRole('option', { name: /Patrícia Gomes/ })).toBeVisible();
  await query.fill('acao formatura');
  const hit = results
    .getByRole('group', { name: 'Mensagens' })
    .getByRole('option', { name: /Reunião sobre a Ação de formatura/ });
  await expect(hit).toContainText(/Bruno Costa · Juliana Souza · \d{2} de \w+\.?,? \d{2}:\d{2}/);
  await hit.click();
  await expect(palette).toHaveCount(0);
  await expect(message(page, 'Reunião sobre a Ação')).toBeVisible();
});
