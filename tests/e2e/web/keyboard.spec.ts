import { expect, test, type Locator, type Page } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail, signedInUser, signIn } from '../signIn';

const service = serviceForThisFile();

/** Whether the element draws a focus mark of its own: an outline or a shadow. */
function drawsFocus(locator: Locator): Promise<boolean> {
  return locator.evaluate((element) => {
    const style = getComputedStyle(element);
    const outline = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
    return outline || style.boxShadow !== 'none';
  });
}

function focused(page: Page): Locator {
  return page.locator(':focus');
}

test.beforeEach(async ({ page }) => {
  await signIn(page, service().url, BRUNO.email, service().password);
});

test('Tab walks the rail, and each button shows a tooltip with exactly its name', async ({
  page,
}) => {
  const buttons = moduleRail(page).getByRole('button');
  const names = await buttons.evaluateAll((all) => all.map((b) => b.getAttribute('aria-label')));
  expect(names).toContain('Equipes');
  // There and back by key, so the browser treats the focus as the keyboard's.
  await buttons.first().focus();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+Tab');
  for (const name of names) {
    await expect(focused(page)).toHaveAccessibleName(name!);
    await expect(page.getByRole('tooltip')).toHaveText(name!);
    expect(await drawsFocus(focused(page)), name!).toBe(true);
    await page.keyboard.press('Tab');
  }
});

test('the command palette keeps the focus, moves its selection by keys and gives the focus back', async ({
  page,
}) => {
  const calls = moduleRail(page).getByRole('button', { name: 'Chamadas', exact: true });
  await calls.focus();
  await page.keyboard.press('Control+k');
  const palette = page.getByRole('dialog', { name: 'Buscar' });
  const search = palette.getByRole('combobox');
  await expect(search).toBeFocused();
  expect(await drawsFocus(palette)).toBe(true);
  for (const key of ['Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab']) {
    await page.keyboard.press(key);
    await expect(search, `after ${key}`).toBeFocused();
  }

  await search.fill('ir para');
  const options = palette.getByRole('option');
  const selected = palette.getByRole('option', { selected: true });
  await expect(selected).toHaveAccessibleName('Ir para Início');
  for (const [key, name] of [
    ['ArrowDown', 'Ir para Conversas'],
    ['ArrowDown', 'Ir para Equipes'],
    ['ArrowUp', 'Ir para Conversas'],
    ['ArrowUp', 'Ir para Início'],
    ['ArrowUp', 'Ir para Início'],
  ]) {
    await page.keyboard.press(key);
    await expect(selected, `after ${key}`).toHaveAccessibleName(name);
    await expect(search).toHaveAttribute(
      'aria-activedescendant',
      (await selected.getAttribute('id'))!,
    );
    expect(await drawsFocus(selected)).toBe(true);
  }
  await expect(options).toHaveCount(7);
  for (let step = 0; step < 10; step += 1) await page.keyboard.press('ArrowDown');
  await expect(selected).toHaveAccessibleName('Ir para Pessoas');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await expect(palette).toHaveCount(0);
  await expect(page.getByRole('heading', { name: 'Arquivos', exact: true })).toBeVisible();
  await expect(calls).toBeFocused();

  await page.keyboard.press('Control+k');
  await expect(search).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(palette).toHaveCount(0);
  await expect(calls).toBeFocused();
});

test('the presence menu works from the keyboard', async ({ page }) => {
  const me = signedInUser(page, BRUNO.name);
  // The service counts the person in once the window's live connection is up.
  await expect(me).toHaveAccessibleDescription('Disponível');
  await me.focus();
  await page.keyboard.press('Enter');
  const menu = page.getByRole('menu', { name: BRUNO.name });
  const available = menu.getByRole('menuitemradio', { name: 'Disponível' });
  await expect(available).toBeFocused();
  expect(await drawsFocus(available)).toBe(true);
  // Down walks every item and wraps round; Up goes back.
  const order = [
    'Ocupado',
    'Não perturbe',
    'Ausente',
    'Aparecer offline',
    'Definir mensagem de status',
    'Sair da conta',
    'Disponível',
  ];
  for (const name of order) {
    await page.keyboard.press('ArrowDown');
    await expect(focused(page)).toHaveAccessibleName(name);
    expect(await drawsFocus(focused(page))).toBe(true);
  }
  await page.keyboard.press('ArrowUp');
  await expect(focused(page)).toHaveAccessibleName('Sair da conta');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await expect(focused(page)).toHaveAccessibleName('Ausente');
  await page.keyboard.press('Enter');
  await expect(menu).toHaveCount(0);
  await expect(me).toBeFocused();
  await expect(me).toHaveAccessibleDescription('Ausente');

  await page.keyboard.press('Space');
  await expect(menu.getByRole('menuitemradio', { name: 'Ausente' })).toBeFocused();
  await expect(menu.getByRole('menuitemradio', { name: 'Ausente' })).toHaveAttribute(
    'aria-checked',
    'true',
  );
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await expect(me).toHaveAccessibleDescription('Disponível');
});

test('every control of the settings panel is reached by Tab, shows its focus and works by key', async ({
  page,
}) => {
  const settings = moduleRail(page).getByRole('button', { name: 'Configurações' });
  await settings.focus();
  await page.keyboard.press('Enter');
  const panel = page.getByRole('dialog', { name: 'Configurações' });
  await expect(panel).toBeFocused();
  expect(await drawsFocus(panel)).toBe(true);

  // One full round: every stop lies inside the panel and is marked, and the last leads back to the first.
  const close = panel.getByRole('button', { name: 'Fechar' });
  const stops: string[] = [];
  for (;;) {
    await page.keyboard.press('Tab');
    const stop = focused(page);
    await expect(stop).toHaveCount(1);
    expect(await panel.evaluate((root) => root.contains(document.activeElement))).toBe(true);
    const name = await stop.evaluate(
      (element) => element.getAttribute('aria-label') ?? element.textContent ?? '',
    );
    expect(await drawsFocus(stop), `focus mark on "${name}"`).toBe(true);
    if (stops.length > 0 && (await close.evaluate((element) => element === document.activeElement)))
      break;
    stops.push(name);
    expect(stops.length).toBeLessThan(80);
  }
  expect(stops[0]).toBe('Fechar');
  for (const control of ['Editar perfil', 'Sistema', 'Exibir Quadros', 'Verificar agora']) {
    expect(
      stops.some((stop) => stop.includes(control)),
      control,
    ).toBe(true);
  }
  await page.keyboard.press('Shift+Tab');
  await expect(panel.getByRole('button', { name: /Sair da conta/ })).toBeFocused();

  // Segments and switches answer Enter and Space.
  const dark = panel.getByRole('button', { name: 'Escuro', exact: true });
  await dark.focus();
  await page.keyboard.press('Enter');
  await expect(dark).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
  await expect(dark).toBeFocused();
  const whiteboards = panel.getByRole('switch', { name: 'Exibir Quadros' });
  await whiteboards.focus();
  await page.keyboard.press('Space');
  await expect(whiteboards).toHaveAttribute('aria-checked', 'false');
  await expect(moduleRail(page).getByRole('button', { name: 'Quadros' })).toHaveCount(0);
  await expect(whiteboards).toBeFocused();
  await page.keyboard.press('Space');
  await expect(moduleRail(page).getByRole('button', { name: 'Quadros' })).toHaveCount(1);

  await page.keyboard.press('Escape');
  await expect(panel).toHaveCount(0);
  await expect(settings).toBeFocused();
});
