import { useEffect, useState } from 'react';
import { EMAIL_PATTERN } from '../../service/facade/people';

/** Only digits and "+" reach the dialler, whatever the stored text holds. */
export function telHref(phone: string | undefined): string | undefined {
  const number = phone?.replace(/[^\d+]/g, '') ?? '';
  return number ? `tel:${number}` : undefined;
}

/** A mail link only for a real address, so no header can ride along. */
export function mailHref(email: string | undefined): string | undefined {
  const address = email?.trim() ?? '';
  return EMAIL_PATTERN.test(address) ? `mailto:${address}` : undefined;
}

export function youSuffix(isMe: boolean): string {
  return isMe ? ' (Você)' : '';
}

function clockText(): string {
  return new Date().toLocaleTimeString('pt-BR', { hour: '2-digit', minute: '2-digit' });
}

/** The viewer's local time, hours and minutes, refreshed every `everyMs`. */
export function useLocalClock(everyMs: number): string {
  const [text, setText] = useState(clockText);
  useEffect(() => {
    const timer = window.setInterval(() => {
      setText(clockText());
    }, everyMs);
    return () => {
      window.clearInterval(timer);
    };
  }, [everyMs]);
  return text;
}
