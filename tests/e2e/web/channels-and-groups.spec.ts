import { expect, test, type Page } from '@playwright/test';
import {
  brunoAndJulianaWindows,
  closeSignedInWindows,
  conversationRow,
  message,
  openConversation,
  openConversationList,
} from '../conversation';
import { serviceForThisFile } from '../service';
import { moduleRail } from '../signIn';

const service = serviceForThisFile();
// Two people sign in for each flow; each sign-in takes seconds on a busy machine.
test.describe.configure({ timeout: 180_000 });
test.afterEach(closeSignedInWindows);

function teamsColumn(page: Page) {
  return page.getByRole('complementary', { name: 'Equipes' });
}

async function sendIn(page: Page, placeholder: string, text: string) {
  const box = page.getByRole('textbox', { name: placeholder });
  await box.fill(text);
  await box.press('Enter');
}

test('a public channel one left is found among the team’s other channels, joined and written in', async ({
  browser,
}) => {
  const { bruno, juliana } = await brunoAndJulianaWindows(browser, service());
  await moduleRail(juliana).getByRole('button', { name: 'Equipes', exact: true }).click();
  await teamsColumn(juliana)
    .getByRole('button', { name: /^geral/ })
    .click();

  await moduleRail(bruno).getByRole('button', { name: 'Equipes', exact: true }).click();
  const general = teamsColumn(bruno).getByRole('button', { name: /^geral/ });
  await teamsColumn(bruno).getByRole('button', { name: 'Gerenciar canal geral' }).click();
  await bruno.getByRole('menuitem', { name: 'Gerenciar canal' }).click();
  await bruno
    .getByRole('dialog', { name: 'Canal #geral' })
    .getByRole('button', { name: 'Sair do canal' })
    .click();
  await expect(general).toHaveCount(0);

  await teamsColumn(bruno).getByRole('button', { name: 'Outros canais de Toda a empresa' }).click();
  const others = bruno.getByRole('dialog', {
    name: 'Outros canais · Toda a empresa',
  });
  await others
    .getByRole('listitem')
    .filter({ hasText: 'geral' })
    .getByRole('button', { name: 'Entrar' })
    .click();
  await expect(others).toHaveCount(0);
  await expect(general).toHaveAttribute('aria-current', 'true');

  await sendIn(bruno, 'Mensagem em #geral', 'De volta ao geral');
  await expect(message(bruno, 'De volta ao geral')).toBeVisible();
  await expect(message(juliana, 'De volta ao geral')).toBeVisible();
});

test('a group shows its people, takes in a new one who then sees it, and is left', async ({
  browser,
}) => {
  const { bruno, juliana } = await brunoAndJulianaWindows(browser, service());
  await openConversationList(juliana);
  await expect(conversationRow(juliana, 'Baile de março')).toHaveCount(0);

  await openConversation(bruno, 'Baile de março');
  await bruno.getByRole('button', { name: 'Participantes', exact: true }).click();
  const people = bruno.getByRole('dialog', {
    name: 'Participantes · Baile de março',
  });
  await expect(people.getByRole('heading', { name: 'Participantes (4)' })).toBeVisible();
  await people
    .getByRole('textbox', { name: 'Buscar pessoas por nome, cargo ou setor' })
    .fill('Juliana');
  await people.getByRole('button', { name: /Juliana Souza/ }).click();
  await people.getByRole('button', { name: 'Adicionar', exact: true }).click();
  await expect(people.getByRole('heading', { name: 'Participantes (5)' })).toBeVisible();
  await people.getByRole('button', { name: 'Fechar' }).click();

  // Juliana, added by someone else than its owner, finds the group.
  await conversationRow(juliana, 'Baile de março').click();
  await expect(juliana.getByRole('region', { name: 'Baile de março' })).toContainText(
    '5 participantes',
  );

  await bruno.getByRole('button', { name: 'Participantes', exact: true }).click();
  await people.getByRole('button', { name: 'Sair do grupo' }).click();
  await people.getByRole('button', { name: 'Confirmar saída do grupo' }).click();
  await expect(people).toHaveCount(0);
  await expect(conversationRow(bruno, 'Baile de março')).toHaveCount(0);
  await expect(juliana.getByRole('region', { name: 'Baile de março' })).toContainText(
    '4 participantes',
  );
  await sendIn(juliana, 'Mensagem em Baile de março', 'Obrigada por me incluir');
  await expect(message(juliana, 'Obrigada por me incluir')).toBeVisible();
});
