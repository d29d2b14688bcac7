import { expect, test } from '@playwright/test';
import { BRUNO, serviceForThisFile } from '../service';
import { signIn } from '../signIn';

const service = serviceForThisFile();

test('a stopped service shows the offline banner, and after its restart the window catches up', async ({
  page,
}) => {
  // The client's subscriptions, on whichever transport the socket uses at the time.
  const subscriptions: string[] = [];
  page.on('request', (request) => {
    const body = request.postData() ?? '';
    if (request.url().includes('/socket.io/') && body.includes('korvel:subscribe'))
      subscriptions.push(body);
  });
  page.on('websocket', (socket) => {
    socket.on('framesent', (frame) => {
      if (typeof frame.payload === 'string' && frame.payload.includes('korvel:subscribe')) {
        subscriptions.push(frame.payload);
      }
    });
  });
  await signIn(page, service().url, BRUNO.email, service().password);
  const banner = page.getByRole('status').filter({ hasText: /conex/i });
  await expect.poll(() => subscriptions.length).toBeGreaterThan(0);
  const subscribedBefore = subscriptions.length;

  await service().stop();
  // Any request without an answer tells the window it is offline; opening the palette makes one.
  await page.keyboard.press('Control+k');
  await page.keyboard.press('Escape');
  await expect(banner).toHaveText('Sem conexão. Suas conversas serão atualizadas ao reconectar.');

  const reloaded = page.waitForResponse(
    (response) => response.url().endsWith('/api/korvel/channels') && response.ok(),
    { timeout: 30_000 },
  );
  await service().start();
  await reloaded;
  await expect(banner).toHaveText('Conexão restabelecida. Sincronizando…');
  await expect(banner).toHaveCount(0);
  await expect.poll(() => subscriptions.length).toBeGreaterThan(subscribedBefore);
});
