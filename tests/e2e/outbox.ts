import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { expect } from '@playwright/test';
import type { RunningService } from './service';

/** One message the service would have sent: one JSON file of its outbox folder. */
export interface SentMessage {
  to: string;
  channel: string;
  text: string;
  createdAt: number;
}

/** Oldest first. */
async function sentMessages(service: RunningService): Promise<SentMessage[]> {
  const files = await readdir(service.outbox).catch(() => [] as string[]);
  const messages = await Promise.all(
    files
      .filter((file) => file.endsWith('.json'))
      .map(
        async (file) =>
          JSON.parse(await readFile(join(service.outbox, file), 'utf8')) as SentMessage,
      ),
  );
  return messages.sort((a, b) => a.createdAt - b.createdAt);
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
