import { Hash, Users } from 'lucide-react';
import type { Channel, User } from '../../service/records';
import { Avatar } from '../../kit/Avatar';
import { firstName } from '../../kit/people';

export function ConversationStart({ channel, other }: { channel: Channel; other?: User }) {
  const text =
    channel.type === 'dm' && other
      ? `Este é o começo da sua conversa com ${firstName(other.name)}.`
      : channel.topic ||
        (channel.type === 'group'
          ? 'Este é o começo do grupo. Diga olá! 👋'
          : 'Este é o começo do canal. Diga olá! 👋');
  return (
    <div className="msg-start">
      {other ? (
        <Avatar user={other} size={72} />
      ) : (
        <span className="msg-glyph msg-glyph-large" aria-hidden="true">
          {channel.type === 'channel' ? <Hash size={32} /> : <Users size={32} />}
        </span>
      )}
      <h2>{other?.name ?? channel.name}</h2>
      <p className="kit-muted">{text}</p>
    </div>
  );
}
