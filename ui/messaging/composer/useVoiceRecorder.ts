import { useCallback, useEffect, useRef, useState } from 'react';

interface Recording {
  recorder: MediaRecorder;
  stream: MediaStream;
  chunks: Blob[];
  discard: boolean;
  timer: ReturnType<typeof setInterval>;
}

function recordingType(): string {
  return MediaRecorder.isTypeSupported('audio/webm;codecs=opus')
    ? 'audio/webm;codecs=opus'
    : 'audio/webm';
}

/** Records a voice note from the microphone and hands the finished file over. */
export function useVoiceRecorder(onFile: (file: File) => void) {
  const [recording, setRecording] = useState(false);
  const [seconds, setSeconds] = useState(0);
  const current = useRef<Recording | null>(null);

  const stop = useCallback((discard: boolean) => {
    const active = current.current;
    if (!active) return;
    active.discard = discard;
    if (active.recorder.state !== 'inactive') active.recorder.stop();
  }, []);

  const start = useCallback(async () => {
    if (current.current) return;
    let stream: MediaStream;
    try {
      stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    } catch {
      return;
    }
    const recorder = new MediaRecorder(stream, { mimeType: recordingType() });
    const timer = setInterval(() => {
      setSeconds((value) => value + 1);
    }, 1000);
    const active: Recording = { recorder, stream, chunks: [], discard: false, timer };
    current.current = active;
    recorder.ondataavailable = (event) => {
      if (event.data.size > 0) active.chunks.push(event.data);
    };
    recorder.onstop = () => {
      for (const track of active.stream.getTracks()) track.stop();
      clearInterval(active.timer);
      current.current = null;
      setRecording(false);
      if (active.discard || active.chunks.length === 0) return;
      onFile(new File(active.chunks, `audio_${Date.now()}.webm`, { type: 'audio/webm' }));
    };
    setSeconds(0);
    setRecording(true);
    recorder.start();
  }, [onFile]);

  // Leaving the composer throws the recording away.
  useEffect(() => () => stop(true), [stop]);

  return { recording, seconds, start, finish: () => stop(false), cancel: () => stop(true) };
}

export function recordedTime(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}
