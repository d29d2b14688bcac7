import { useCallback, useEffect, useRef, useState } from 'react';
import { client } from '../../service/client';
import type { UploadDescriptor } from '../../service/facade/attachmentUpload';

export type { UploadDescriptor };

export const MAX_BYTES = 200 * 1024 * 1024;

export interface PendingUpload {
  id: string;
  file: File;
  progress: number;
  status: 'uploading' | 'done' | 'error';
  error?: string;
  upload?: UploadDescriptor;
}

let counter = 0;
const nextId = () => `pend-${counter++}`;

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

/** The files chosen for the next message, each uploading at once with its own progress. */
export function usePendingUploads(channelId: string) {
  const [entries, setEntries] = useState<PendingUpload[]>([]);
  const live = useRef(new Set<string>());

  const update = useCallback((id: string, change: Partial<PendingUpload>) => {
    if (!live.current.has(id)) return;
    setEntries((current) =>
      current.map((entry) => (entry.id === id ? { ...entry, ...change } : entry)),
    );
  }, []);

  const add = useCallback(
    (files: Iterable<File>) => {
      for (const file of files) {
        const id = nextId();
        live.current.add(id);
        if (file.size > MAX_BYTES) {
          setEntries((current) => [
            ...current,
            { id, file, progress: 0, status: 'error', error: 'Excede 200 MB' },
          ]);
          continue;
        }
        setEntries((current) => [...current, { id, file, progress: 0, status: 'uploading' }]);
        client
          .uploadAttachment(channelId, file, (progress) => {
            update(id, { progress });
          })
          .then((upload) => {
            update(id, { status: 'done', progress: 1, upload });
          })
          .catch((error: unknown) => {
            update(id, { status: 'error', error: messageOf(error, 'Falha no upload') });
          });
      }
    },
    [channelId, update],
  );

  /** Running uploads are not stopped; their results are dropped. */
  const remove = useCallback((id: string) => {
    live.current.delete(id);
    setEntries((current) => current.filter((entry) => entry.id !== id));
  }, []);

  const clear = useCallback(() => {
    live.current.clear();
    setEntries([]);
  }, []);

  useEffect(() => clear, [channelId, clear]);

  return { entries, add, remove, clear };
}
