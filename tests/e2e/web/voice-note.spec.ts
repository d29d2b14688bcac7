import { expect, test } from '@playwright/test';
import { CHROMIUM, CHROMIUM_ARGS } from '../browser';
import { closeSignedInWindows, directConversationWindows } from '../conversation';
import { serviceForThisFile } from '../service';

const service = serviceForThisFile();
// Most flows sign in two people in windows of their own; each sign-in takes seconds on a busy machine.
test.describe.configure({ timeout: 180_000 });
test.afterEach(closeSignedInWindows);

// Chromium's fake microphone answers getUserMedia with a tone, and its fake prompt grants it.
test.use({
  launchOptions: {
    executablePath: CHROMIUM,
    args: [
      ...CHROMIUM_ARGS,
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
    ],
  },
});

test('a voice note is recorded, uploaded and plays in the other window', async ({ browser }) => {
  const { bruno, juliana } = await directConversationWindows(browser, service());
  await bruno.getByRole('button', { name: 'Mensagem de voz' }).click();
  // Opening the fake microphone and the recorder can take a good while on a busy machine.
  await expect(bruno.getByText('Gravando mensagem de voz…')).toBeVisible({ timeout: 30_000 });
  // The counter moves every second; any reading from two seconds on shows it counted.
  await expect(bruno.getByText(/^0:(0[2-9]|[1-5]\d)$/)).toBeVisible({ timeout: 30_000 });
  await bruno.getByRole('button', { name: 'Concluir', exact: true }).click();
  await expect(
    bruno.getByRole('list', { name: 'Anexos' }).getByText(/^audio_\d+\.webm$/),
  ).toBeVisible();
  await expect(bruno.getByRole('button', { name: 'Enviar', exact: true })).toBeEnabled();
  await bruno.getByRole('button', { name: 'Enviar', exact: true }).click();
  await expect(juliana.locator('audio')).toHaveCount(1);
});
