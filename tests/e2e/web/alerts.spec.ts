import { expect, test, type Browser, type Page } from '@playwright/test';
import {
  closeSignedInWindows,
  conversationRow,
  JULIANA,
  message,
  openConversation,
  openConversationList,
  send,
  signedInWindow,
} from '../conversation';
import { BRUNO, serviceForThisFile } from '../service';
import { moduleRail } from '../signIn';

const service = serviceForThisFile();
test.describe.configure({ timeout: 180_000 });
test.afterEach(closeSignedInWindows);

interface Shown {
  title: string;
  body: string;
  tag: string;
  closed: boolean;
}

declare global {
  interface Window {
    __shown: Shown[];
    __notifications: { onclick: (() => void) | null }[];
  }
}

/**
 * Records every notification the page shows, under the permission the context granted; a test clicks one by
 * calling its handler, as the browser does. (The headless browser's own `Notification.permission` stays
 * "denied" whatever the grant; its permission query tells the grant.)
 */
function recordNotifications() {
  let permission: NotificationPermission = 'default';
  void navigator.permissions.query({ name: 'notifications' }).then((status) => {
    permission = status.state === 'prompt' ? 'default' : status.state;
  });
  window.__shown = [];
  window.__notifications = [];
  class Recorded {
    static get permission() {
      return permission;
    }
    static requestPermission() {
      return Promise.resolve(permission);
    }
    onclick: (() => void) | null = null;
    private readonly record: Shown;
    constructor(title: string, options: NotificationOptions = {}) {
      this.record = {
        title,
        body: options.body ?? '',
        tag: options.tag ?? '',
        closed: false,
      };
      window.__shown.push(this.record);
      window.__notifications.push(this);
    }
    close() {
      this.record.closed = true;
    }
  }
  window.Notification = Recorded as unknown as typeof Notification;
}

/** Juliana in a window allowed to notify, whose notifications the test reads. */
async function julianaNotified(browser: Browser): Promise<Page> {
  const page = await signedInWindow(browser, service(), JULIANA, {
    permissions: ['notifications'],
    initScript: recordNotifications,
  });
  return page;
}

const shown = (page: Page) => page.evaluate(() => window.__shown);

/** The window loses the user's attention, as when another window comes to the front. */
const toBackground = (page: Page) => page.evaluate(() => window.dispatchEvent(new Event('blur')));

async function brunoWritingToJuliana(browser: Browser): Promise<Page> {
  const bruno = await signedInWindow(browser, service(), BRUNO);
  await openConversation(bruno, JULIANA.name);
  return bruno;
}

test('a message to someone whose page is in the background raises one notification, and its click opens the conversation', async ({
  browser,
}) => {
  const juliana = await julianaNotified(browser);
  const bruno = await brunoWritingToJuliana(browser);

  // On screen in the window she is looking at: nothing to raise.
  await openConversation(juliana, BRUNO.name);
  await send(bruno, 'Juliana', 'Bom dia');
  await expect(message(juliana, 'Bom dia')).toBeVisible();
  expect(await shown(juliana)).toEqual([]);

  await moduleRail(juliana).getByRole('button', { name: 'Equipes', exact: true }).click();
  await toBackground(juliana);
  await send(bruno, 'Juliana', 'Chegou o *contrato*   novo');
  await expect.poll(() => shown(juliana)).toHaveLength(1);
  const [alert] = await shown(juliana);
  expect(alert).toMatchObject({
    title: BRUNO.name,
    body: 'Chegou o contrato novo',
    closed: false,
  });
  expect(alert.tag).toMatch(/^ch-./);

  await juliana.evaluate(() => window.__notifications[0].onclick?.());
  await expect(message(juliana, 'Chegou o')).toBeVisible();
  expect(await shown(juliana)).toEqual([{ ...alert, closed: true }]);
});

/** The unread count the window title shows: "(n) Korvel", or "Korvel" for none. */
const titleFor = (count: number) => (count > 0 ? `(${count}) Korvel` : 'Korvel');

async function unreadInTitle(page: Page): Promise<number> {
  await expect(page).toHaveTitle(/^(\(\d+\) )?Korvel$/);
  return Number(/^\((\d+)\)/.exec(await page.title())?.[1] ?? 0);
}

test('the title badge follows reads done in another window once the user comes back to it', async ({
  browser,
}) => {
  const juliana = await julianaNotified(browser);
  const bruno = await brunoWritingToJuliana(browser);
  // Her conversation with Bruno read, the rest of her unread messages stay as they are.
  await openConversation(juliana, BRUNO.name);
  await moduleRail(juliana).getByRole('button', { name: 'Equipes', exact: true }).click();
  await toBackground(juliana);
  const before = await unreadInTitle(juliana);

  await send(bruno, 'Juliana', 'Uma');
  await send(bruno, 'Juliana', 'Duas');
  await expect(juliana).toHaveTitle(titleFor(before + 2));

  const elsewhere = await signedInWindow(browser, service(), JULIANA);
  await openConversation(elsewhere, BRUNO.name);
  await expect(message(elsewhere, 'Duas')).toBeVisible();
  // Counts come from the service: the first window asks again when it has the user's attention back.
  await juliana.evaluate(() => window.dispatchEvent(new Event('focus')));
  await expect(juliana).toHaveTitle(titleFor(before));
});

test('a muted conversation raises nothing but still counts in the badge', async ({ browser }) => {
  const juliana = await julianaNotified(browser);
  const bruno = await brunoWritingToJuliana(browser);
  await openConversationList(juliana);
  const menu = juliana.getByRole('menu', { name: 'Ações' });
  await conversationRow(juliana, BRUNO.name).click({ button: 'right' });
  await menu.getByRole('menuitem', { name: 'Ativar mudo' }).click();
  await conversationRow(juliana, BRUNO.name).click({ button: 'right' });
  await expect(menu.getByRole('menuitem', { name: 'Desativar mudo' })).toBeVisible();
  await juliana.keyboard.press('Escape');
  await toBackground(juliana);
  const before = await unreadInTitle(juliana);

  await send(bruno, 'Juliana', 'Em silêncio');
  await expect(juliana).toHaveTitle(titleFor(before + 1));
  expect(await shown(juliana)).toEqual([]);
});
