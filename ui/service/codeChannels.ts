export interface ChannelMeta {
  label: string;
  hint: string;
}

export const CHANNEL_META: Readonly<Record<string, ChannelMeta>> = {
  email: { label: 'E-mail', hint: 'Enviamos para sua caixa de entrada' },
  sms: { label: 'SMS', hint: 'Mensagem de texto no seu celular' },
  whatsapp: { label: 'WhatsApp', hint: 'Mensagem no seu WhatsApp' },
};

/** A channel the screen does not know is shown by its own name, without a hint. */
export function channelMeta(type: string): ChannelMeta {
  return Object.hasOwn(CHANNEL_META, type) ? CHANNEL_META[type] : { label: type, hint: '' };
}

export function codeSentText(type: string, masked: string): string {
  const target = masked ? ` para ${masked}` : '';
  return `Enviamos um código de 9 dígitos por ${channelMeta(type).label}${target}.`;
}
