import { expect, test, type Locator, type Page } from '@playwright/test';
import { seriousViolations } from '../axe';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn, storedToken } from '../signIn';

const service = serviceForThisFile();
test.describe.configure({ timeout: 180_000 });

async function statusOnService(page: Page, title: string): Promise<string | undefined> {
  const token = await storedToken(page);
  const response = await page.request.get(new URL('/api/korvel/tasks', service().url).toString(), {
    headers: { Authorization: `Bearer ${token ?? ''}` },
  });
  const tasks = (await response.json()) as { title: string; status: string }[];
  return tasks.find((task) => task.title === title)?.status;
}

/** Drags with the pointer, in steps, from the middle of `from` to the middle of `to`. */
async function drag(page: Page, from: Locator, to: Locator) {
  const start = await from.boundingBox();
  const end = await to.boundingBox();
  if (!start || !end) throw new Error('not on screen');
  await page.mouse.move(start.x + start.width / 2, start.y + 10);
  await page.mouse.down();
  await page.mouse.move(end.x + end.width / 2, end.y + 40, { steps: 12 });
  await page.mouse.up();
}

test('a task made in the editor is dragged to another column and the service keeps it there', async ({
  page,
}) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await moduleRail(page).getByRole('button', { name: 'Trabalho', exact: true }).click();
  await expect(page.getByRole('switch', { name: 'Minhas tarefas' })).toBeChecked();

  await page.getByRole('button', { name: 'Nova tarefa' }).click();
  const editor = page.getByRole('dialog', { name: 'Nova tarefa' });
  await editor.getByRole('button', { name: 'Criar tarefa' }).click();
  await expect(editor.getByText('Informe o título da tarefa.')).toBeVisible();
  await editor.getByRole('textbox', { name: 'Título' }).fill('Separar as becas da colação');
  await expect(editor.getByRole('combobox', { name: 'Responsável' })).toHaveValue(/\d+/);
  await editor.getByRole('button', { name: 'Criar tarefa' }).click();
  await expect(editor).toBeHidden();

  const open = page.getByRole('region', { name: 'Aberta' });
  const card = open.getByRole('article', { name: 'Separar as becas da colação' });
  await expect(card).toBeVisible();
  await expect(card).toContainText('Bruno Costa');
  expect(await seriousViolations(page, '.tasks-panel')).toEqual([]);

  const inProgress = page.getByRole('region', { name: 'Em andamento' });
  await drag(page, card, inProgress);
  await expect(
    inProgress.getByRole('article', { name: 'Separar as becas da colação' }),
  ).toBeVisible();
  await expect(page.getByRole('dialog', { name: 'Editar tarefa' })).toBeHidden();
  await expect.poll(() => statusOnService(page, 'Separar as becas da colação')).toBe('in_progress');

  // A click without moving opens the editor.
  await inProgress
    .getByRole('article', { name: 'Separar as becas da colação' })
    .getByRole('button', { name: 'Separar as becas da colação' })
    .click();
  await expect(page.getByRole('dialog', { name: 'Editar tarefa' })).toBeVisible();
});
