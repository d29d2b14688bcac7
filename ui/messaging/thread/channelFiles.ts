import type { Attachment, Message } from '../../service/records';
import { kindOf, type FileKind } from '../render/attachments';

export interface ConversationFile {
  attachment: Attachment;
  kind: FileKind;
  authorId: string;
  ts: number;
}

export const KIND_ORDER: readonly FileKind[] = ['image', 'doc', 'sheet', 'pdf', 'video', 'other'];

export const KIND_LABELS: Readonly<Record<FileKind, string>> = {
  image: 'Imagens',
  doc: 'Documentos',
  sheet: 'Planilhas',
  pdf: 'PDFs',
  video: 'Vídeos',
  other: 'Outros',
};

/** Every attachment but links of the loaded messages, newest first. */
export function conversationFiles(messages: readonly Message[]): ConversationFile[] {
  return messages
    .flatMap((message) =>
      (message.attachments ?? [])
        .filter((attachment) => attachment.kind !== 'link')
        .map((attachment) => ({
          attachment,
          kind: kindOf(attachment),
          authorId: message.authorId,
          ts: message.ts,
        })),
    )
    .sort((a, b) => b.ts - a.ts);
}

/** The filter chips: each kind present, in the fixed order, with its count. */
export function kindCounts(
  files: readonly ConversationFile[],
): { kind: FileKind; count: number }[] {
  return KIND_ORDER.map((kind) => ({
    kind,
    count: files.filter((file) => file.kind === kind).length,
  })).filter((chip) => chip.count > 0);
}
