import { expect, type Browser, type BrowserContext, type Page } from '@playwright/test';
import { BRUNO, type RunningService } from './service';
import { moduleRail, signIn } from './signIn';

export const JULIANA = { email: 'juliana.souza@demo.korvel.test', name: 'Juliana Souza' };

const openWindows = new Set<BrowserContext>();

/** A signed-in window of its own, as a second person on another computer. */
export async function signedInWindow(
  browser: Browser,
  service: RunningService,
  person: { email: string },
): Promise<Page> {
  const context = await browser.newContext();
  openWindows.add(context);
  const page = await context.newPage();
  await signIn(page, service.url, person.email, service.password);
  return page;
}

/** Bruno and Juliana, each signed in in a window of their own. */
export async function brunoAndJulianaWindows(browser: Browser, service: RunningService) {
  const bruno = await signedInWindow(browser, service, BRUNO);
  const juliana = await signedInWindow(browser, service, JULIANA);
  return { bruno, juliana };
}

/** The same two windows, each with the direct conversation of the two open. */
export async function directConversationWindows(browser: Browser, service: RunningService) {
  const windows = await brunoAndJulianaWindows(browser, service);
  await openConversation(windows.bruno, JULIANA.name);
  await openConversation(windows.juliana, BRUNO.name);
  return windows;
}

/**
 * Closes the windows `signedInWindow` opened. A window left open keeps its conversation on screen,
 * and so keeps reading what the next test sends.
 */
export async function closeSignedInWindows() {
  await Promise.all([...openWindows].map((context) => context.close()));
  openWindows.clear();
}

export function conversationRow(page: Page, name: string) {
  return page
    .getByRole('complementary', { name: 'Conversas' })
    .getByRole('button', { name: new RegExp(name) });
}

export async function openConversationList(page: Page) {
  await moduleRail(page).getByRole('button', { name: 'Conversas', exact: true }).click();
  await expect(page.getByRole('complementary', { name: 'Conversas' })).toBeVisible();
}

export async function openConversation(page: Page, name: string) {
  await openConversationList(page);
  await conversationRow(page, name).click();
  await expect(page.getByRole('feed', { name: 'Mensagens' })).toBeVisible();
}

export function composer(page: Page, firstName: string) {
  return page.getByRole('textbox', { name: `Mensagem para ${firstName}` });
}

export async function send(page: Page, firstName: string, text: string) {
  await composer(page, firstName).fill(text);
  await composer(page, firstName).press('Enter');
}

export function message(page: Page, text: string) {
  return page
    .getByRole('feed', { name: 'Mensagens' })
    .getByRole('article', { name: new RegExp(text) });
}
