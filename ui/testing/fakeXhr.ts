import { vi } from 'vitest';

/** One upload the page started; the test moves it along. */
export interface HeldUpload {
  url: string;
  body: unknown;
  progress: (fraction: number) => void;
  finish: (status?: number) => void;
}

/** Replaces XMLHttpRequest with one whose transfers wait for the test to report progress and ends. */
export function holdUploads(): HeldUpload[] {
  const held: HeldUpload[] = [];
  class HeldXhr {
    status = 0;
    upload: { onprogress?: (event: Partial<ProgressEvent>) => void } = {};
    onload?: () => void;
    onerror?: () => void;
    private url = '';
    open(_method: string, url: string) {
      this.url = url;
    }
    setRequestHeader() {
      // Headers are not part of what these tests look at.
    }
    send(body: unknown) {
      held.push({
        url: this.url,
        body,
        progress: (fraction) =>
          this.upload.onprogress?.({ lengthComputable: true, loaded: fraction * 100, total: 100 }),
        finish: (status = 200) => {
          this.status = status;
          this.onload?.();
        },
      });
    }
  }
  vi.stubGlobal('XMLHttpRequest', HeldXhr);
  return held;
}

/** A file of the given size without allocating its bytes. */
export function fileOfSize(size: number, name: string, type = 'application/pdf'): File {
  const file = new File(['x'], name, { type });
  Object.defineProperty(file, 'size', { value: size });
  return file;
}
