import { expect, test, type Page } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signIn } from '../signIn';
import {
  brunoAndJulianaWindows,
  closeSignedInWindows,
  conversationRow,
  directConversationWindows,
  JULIANA,
  message,
  openConversation,
  openConversationList,
  send,
} from '../conversation';

const service = serviceForThisFile();

const rowMenu = (page: Page) => page.getByRole('menu', { name: 'Ações' });

test('a real right click leaves the row menu open, and its entries work', async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await openConversationList(page);
  const row = conversationRow(page, JULIANA.name);

  await row.click({ button: 'right' });
  await expect(rowMenu(page)).toBeVisible();
  await expect(
    rowMenu(page).getByRole('menuitem', { name: 'Abrir em uma nova janela' }),
  ).toBeFocused();
  await rowMenu(page).getByRole('menuitem', { name: 'Ativar mudo' }).click();
  await expect(rowMenu(page)).toHaveCount(0);

  // A second right click on the same row shows the change, then a press outside closes it.
  await row.click({ button: 'right' });
  await expect(rowMenu(page).getByRole('menuitem', { name: 'Desativar mudo' })).toBeVisible();
  await page.getByRole('heading', { name: 'Conversas', level: 1 }).click();
  await expect(rowMenu(page)).toHaveCount(0);
});

test('the row menu opens from the keyboard', async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await openConversationList(page);
  const row = conversationRow(page, JULIANA.name);
  for (const key of ['Shift+F10', 'ContextMenu']) {
    await row.focus();
    await page.keyboard.press(key);
    await expect(rowMenu(page).getByRole('menuitem').first()).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(rowMenu(page)).toHaveCount(0);
  }
});

test('a popped-out conversation shows only that conversation under its own title bar', async ({
  page,
}) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await openConversationList(page);
  await conversationRow(page, JULIANA.name).click({ button: 'right' });
  const opened = page.context().waitForEvent('page');
  await rowMenu(page).getByRole('menuitem', { name: 'Abrir em uma nova janela' }).click();
  const popout = await opened;

  expect(new URL(popout.url()).searchParams.get('popout')).toBeTruthy();
  await expect(popout.getByRole('feed', { name: 'Mensagens' })).toBeVisible();
  await expect(popout.getByRole('banner').first()).toContainText(JULIANA.name);
  await expect(popout).toHaveTitle(JULIANA.name);
  await expect(popout.getByRole('textbox', { name: 'Mensagem para Juliana' })).toBeVisible();
  // Nothing of the main window: no rail, no conversation list, no start screen.
  await expect(moduleRail(popout)).toHaveCount(0);
  await expect(popout.getByRole('complementary', { name: 'Conversas' })).toHaveCount(0);
  await expect(popout.getByRole('heading', { name: 'Suas conversas' })).toHaveCount(0);
});

test('a pop-out of a conversation that is not there says so', async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await page.goto(`${service().url}/index.html?popout=nao-existe`);
  await expect(page.getByText('Carregando conversa…')).toBeVisible();
  await expect(page.getByText('Se não abrir, a conversa pode não existir mais.')).toBeVisible();
  await expect(moduleRail(page)).toHaveCount(0);
  await expect(page).toHaveTitle('Conversa');
});

test('at 1366×768 the org chart scrolls, draws its reporting lines and keeps its switch in reach', async ({
  page,
}) => {
  await page.setViewportSize({ width: 1366, height: 768 });
  await signIn(page, service().url, BRUNO.email, service().password);
  await moduleRail(page).getByRole('button', { name: 'Pessoas', exact: true }).click();
  const views = page.getByRole('group', { name: 'Visualização' });
  await views.getByRole('button', { name: 'Organograma' }).click();
  await expect(page.getByRole('heading', { name: 'Organograma', level: 1 })).toBeVisible();
  const nodes = page.locator('.org-node');
  await expect(nodes.first()).toBeVisible();

  for (const name of ['Diretório', 'Organograma']) {
    await expect(views.getByRole('button', { name })).toBeInViewport({
      ratio: 1,
    });
  }
  // Every person can be brought into view by scrolling the chart, and the switch stays put.
  const count = await nodes.count();
  for (let index = 0; index < count; index += 1) {
    await nodes.nth(index).scrollIntoViewIfNeeded();
    // Fractional layout can leave a sliver of a node's border out of view.
    await expect(nodes.nth(index)).toBeInViewport({ ratio: 0.95 });
  }
  await expect(views.getByRole('button', { name: 'Diretório' })).toBeInViewport({ ratio: 1 });

  const report = page.locator('.org-level .org-level > .org-branch').first();
  const drop = await report.evaluate(
    (element) => getComputedStyle(element, '::after').borderLeftWidth,
  );
  expect(parseFloat(drop)).toBeGreaterThan(0);

  await views.getByRole('button', { name: 'Diretório' }).click();
  await expect(page.getByRole('heading', { name: 'Pessoas', level: 1 })).toBeVisible();
});

test.describe('a conversation on screen', () => {
  // Two people sign in, each in a window of their own: seconds each on a busy machine.
  test.describe.configure({ timeout: 180_000 });
  test.afterEach(closeSignedInWindows);

  test('keeps its controls by the message and its newest messages in view', async ({ browser }) => {
    const { bruno, juliana } = await directConversationWindows(browser, service());
    await expect(bruno.getByRole('button', { name: 'Minimizar' })).toHaveCount(0);
    await expect(bruno.getByRole('button', { name: 'Fechar' })).toHaveCount(0);

    await send(juliana, 'Bruno', 'Bilhete curto');
    const received = message(bruno, 'Bilhete curto');
    await received.hover();
    const bar = received.getByRole('toolbar', { name: 'Ações da mensagem' });
    await expect(bar).toBeVisible();
    const bubble = await received.locator('.msg-bubble').boundingBox();
    const barBox = await bar.boundingBox();
    // Beside the bubble, not across the window.
    expect(barBox!.x).toBeLessThanOrEqual(bubble!.x + bubble!.width + 16);
    expect(barBox!.x + barBox!.width).toBeGreaterThanOrEqual(bubble!.x);

    for (let index = 1; index <= 8; index += 1) {
      await send(bruno, 'Juliana', `Linha ${index} do roteiro`);
      await expect(message(bruno, `Linha ${index} do`)).toBeVisible();
    }
    await bruno.setViewportSize({ width: 1340, height: 480 });
    await expect(message(bruno, 'Linha 8 do')).toBeInViewport({ ratio: 1 });

    const own = message(bruno, 'Linha 8 do');
    await own.hover();
    await own.getByRole('button', { name: 'Mais', exact: true }).click();
    await bruno.getByRole('menuitem', { name: 'Editar' }).click();
    for (const name of ['Cancelar', 'Salvar']) {
      await expect(own.getByRole('button', { name, exact: true })).toBeInViewport({ ratio: 0.9 });
    }
    await own.getByRole('button', { name: 'Cancelar', exact: true }).click();

    await own.hover();
    await own.getByRole('button', { name: 'Mais', exact: true }).click();
    await bruno.getByRole('menuitem', { name: 'Fixar no chat' }).click();
    const unpin = bruno.getByRole('button', { name: 'Desafixar', exact: true });
    await expect(unpin).toHaveText('Desafixar');
    await unpin.click();
    await expect(bruno.getByText('Mensagem desafixada.')).toBeVisible();
  });

  test('shows the person card over conversation-list and message avatars', async ({ browser }) => {
    const { bruno, juliana } = await brunoAndJulianaWindows(browser, service());
    await openConversation(juliana, BRUNO.name);
    await send(juliana, 'Bruno', 'Recado para o cartão');
    await openConversation(bruno, JULIANA.name);
    const card = bruno.getByRole('dialog', { name: 'Cartão da pessoa' });

    const anchors = [
      conversationRow(bruno, JULIANA.name).locator('.hover-anchor'),
      message(bruno, 'Recado para o cartão').locator('.hover-anchor'),
    ];
    for (const anchor of anchors) {
      await anchor.hover();
      await expect(card).toBeVisible();
      await expect(card.getByText(JULIANA.name, { exact: true })).toBeVisible();
      await expect(card).toBeInViewport({ ratio: 1 });
      await bruno.mouse.move(600, 5);
      await expect(card).toHaveCount(0);
    }
  });
});

test('the compact density draws shorter rows, and the directory fills a wide window', async ({
  page,
}) => {
  await signIn(page, service().url, BRUNO.email, service().password);
  await openConversationList(page);
  const row = conversationRow(page, JULIANA.name);
  const comfortable = (await row.boundingBox())!.height;
  await moduleRail(page).getByRole('button', { name: 'Configurações' }).click();
  await page.getByRole('button', { name: 'Compacta' }).click();
  await page.keyboard.press('Escape');
  await expect.poll(async () => (await row.boundingBox())!.height).toBeLessThan(comfortable - 4);

  await moduleRail(page).getByRole('button', { name: 'Pessoas', exact: true }).click();
  const search = page.getByRole('searchbox', { name: 'Buscar pessoas' });
  await expect(search).toBeVisible();
  const width = page.viewportSize()!.width;
  expect((await search.boundingBox())!.width).toBeGreaterThan(width / 2);
});
