import { apiPost } from '../http';

export interface UploadDescriptor {
  key: string;
  name: string;
  contentType: string;
  size: number;
}

interface UploadSignature {
  uploadUrl: string;
  key: string;
  maxBytes?: number;
}

const BYTES_PER_MB = 1048576;

/** Sends the raw bytes to the signed address; XMLHttpRequest because fetch reports no upload progress. */
function putBytes(
  url: string,
  file: File,
  contentType: string,
  onProgress?: (fraction: number) => void,
): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('PUT', url);
    request.setRequestHeader('Content-Type', contentType);
    request.upload.onprogress = (event) => {
      if (event.lengthComputable && onProgress) onProgress(event.loaded / event.total);
    };
    request.onload = () => {
      if (request.status >= 200 && request.status <= 299) resolve();
      else reject(new Error(`Falha no upload (HTTP ${request.status}).`));
    };
    request.onerror = () => {
      reject(new Error('Falha de rede durante o upload.'));
    };
    request.send(file);
  });
}

export async function uploadAttachment(
  channelId: string,
  file: File,
  onProgress?: (fraction: number) => void,
): Promise<UploadDescriptor> {
  const contentType = file.type || 'application/octet-stream';
  const signature = await apiPost<UploadSignature>(
    `/api/korvel/channels/${channelId}/attachments/sign`,
    { filename: file.name, contentType, size: file.size },
  );
  if (signature.maxBytes !== undefined && file.size > signature.maxBytes) {
    throw new Error(
      `Arquivo excede o limite de ${Math.round(signature.maxBytes / BYTES_PER_MB)} MB.`,
    );
  }
  await putBytes(signature.uploadUrl, file, contentType, onProgress);
  return { key: signature.key, name: file.name, contentType, size: file.size };
}
