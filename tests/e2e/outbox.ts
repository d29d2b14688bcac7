import { readFile } from 'node:fs/promises';
import { expect } from '@playwright/test';
import type { RunningService } from './service';

/** One message the service would have sent: one JSON object per line of the outbox. */
export interface SentMessage {
  to: string;
  channel: string;
  text: string;
}

async function sentMessages(service: RunningService): Promise<SentMessage[]> {
  if (!service.outbox) throw new Error('start the service with { outbox: true }');
  const text = await readFile(service.outbox, 'utf8').catch(() => '');
  return text
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map((line) => JSON.parse(line) as SentMessage);
}

/** The nine digits of the last login code sent to `to`, waiting for it to be written. */
export async function lastLoginCode(service: RunningService, to: string): Promise<string> {
  let code = '';
  await expect
    .poll(async () => {
      const last = (await sentMessages(service)).filter((m) => m.to === to).at(-1);
      code =
        /\b(\d{3}) ?(\d{3}) ?(\d{3})\b/
          .exec(last?.text ?? '')
          ?.slice(1)
          .join('') ?? '';
      return code;
    })
    .toMatch(/^\d{9}$/);
  return code;
}

export async function messagesTo(service: RunningService, to: string): Promise<SentMessage[]> {
  return (await sentMessages(service)).filter((message) => message.to === to);
}
