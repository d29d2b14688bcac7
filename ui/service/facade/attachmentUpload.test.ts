import { describe, expect, it, vi } from 'vitest';
import { fakeService, sentRequests } from '../../testing/fakeService';
import { uploadAttachment } from './attachmentUpload';

const MB = 1048576;

/** A file of the given size without allocating its bytes. */
function fileOfSize(size: number, name = 'video.mp4', type = 'video/mp4'): File {
  const file = new File(['x'], name, { type });
  Object.defineProperty(file, 'size', { value: size });
  return file;
}

/** An XMLHttpRequest stand-in that records what was sent and ends the way a test says. */
function fakeXhr(ending: { status: number } | 'network-error') {
  const opened: { method: string; url: string; headers: Record<string, string>; sent: unknown }[] =
    [];
  class FakeXhr {
    status = 0;
    upload: { onprogress?: (event: Partial<ProgressEvent>) => void } = {};
    onload?: () => void;
    onerror?: () => void;
    private record = {
      method: '',
      url: '',
      headers: {} as Record<string, string>,
      sent: undefined as unknown,
    };
    open(method: string, url: string) {
      this.record.method = method;
      this.record.url = url;
      opened.push(this.record);
    }
    setRequestHeader(name: string, value: string) {
      this.record.headers[name] = value;
    }
    send(body: unknown) {
      this.record.sent = body;
      this.upload.onprogress?.({ lengthComputable: true, loaded: 1, total: 4 });
      this.upload.onprogress?.({ lengthComputable: true, loaded: 4, total: 4 });
      if (ending === 'network-error') {
        this.onerror?.();
        return;
      }
      this.status = ending.status;
      this.onload?.();
    }
  }
  vi.stubGlobal('XMLHttpRequest', FakeXhr);
  return opened;
}

const SIGN = 'POST /api/korvel/channels/c1/attachments/sign';

describe('uploadAttachment', () => {
  it('refuses a file over the limit before any byte is sent', async () => {
    const fetchMock = fakeService({
      [SIGN]: { status: 200, body: { uploadUrl: 'https://blob/up', key: 'k', maxBytes: 26214400 } },
    });
    const opened = fakeXhr({ status: 200 });
    await expect(uploadAttachment('c1', fileOfSize(30 * MB))).rejects.toThrow(
      'Arquivo excede o limite de 25 MB.',
    );
    expect(opened).toHaveLength(0);
    expect(sentRequests(fetchMock)[0].body).toEqual({
      filename: 'video.mp4',
      contentType: 'video/mp4',
      size: 30 * MB,
    });
  });

  it('puts the bytes at the signed address, reports progress and answers the descriptor', async () => {
    fakeService({ [SIGN]: { status: 200, body: { uploadUrl: 'https://blob/up', key: 'k7' } } });
    const opened = fakeXhr({ status: 201 });
    const file = fileOfSize(4, 'notas', '');
    const progress: number[] = [];
    const descriptor = await uploadAttachment('c1', file, (fraction) => progress.push(fraction));
    expect(descriptor).toEqual({
      key: 'k7',
      name: 'notas',
      contentType: 'application/octet-stream',
      size: 4,
    });
    expect(opened).toEqual([
      {
        method: 'PUT',
        url: 'https://blob/up',
        headers: { 'Content-Type': 'application/octet-stream' },
        sent: file,
      },
    ]);
    expect(progress).toEqual([0.25, 1]);
  });

  it.each([
    [{ status: 403 }, 'Falha no upload (HTTP 403).'],
    ['network-error', 'Falha de rede durante o upload.'],
  ] as const)('fails on %j with its own text', async (ending, message) => {
    fakeService({ [SIGN]: { status: 200, body: { uploadUrl: 'https://blob/up', key: 'k' } } });
    fakeXhr(ending);
    await expect(uploadAttachment('c1', fileOfSize(4))).rejects.toThrow(message);
  });
});
