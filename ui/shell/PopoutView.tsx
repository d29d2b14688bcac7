import { Hash, Users } from 'lucide-react';
import { useEffect } from 'react';
import { TitleBar } from '../desktop/TitleBar';
import { Thread } from '../messaging/thread/Thread';
import { otherMemberId } from '../messaging/thread/threadTexts';
import {
  useActions,
  useConversations,
  useMe,
  useNavigation,
  useUserById,
} from '../workspace/AppProvider';
import { Avatar } from '../kit/Avatar';
import { UserInfoModal } from '../workspace/people/UserInfoModal';
import { ConnectivityBanner } from './ConnectivityBanner';
import './Shell.css';

const ignore = () => undefined;

/** A conversation in a window of its own: its title bar, then only the conversation. */
export function PopoutView({ channelId }: { channelId: string }) {
  const me = useMe();
  const userById = useUserById();
  const channel = useConversations((state) =>
    state.channels.find((candidate) => candidate.id === channelId),
  );
  const infoUserId = useNavigation((state) => state.infoUserId);
  const { openChannel, closeUserInfo, openUserInfo } = useActions();
  const known = Boolean(channel);

  useEffect(() => {
    document.title = channel?.name || 'Conversa';
  }, [channel?.name]);

  // The window's conversation is the open one: its arrivals are read, not announced.
  useEffect(() => {
    if (known) void openChannel(channelId).catch(ignore);
  }, [known, channelId, openChannel]);

  let picture: React.ReactNode = <Hash size={16} aria-hidden="true" />;
  if (channel?.type === 'dm') {
    const otherId = otherMemberId(channel, me.id);
    const person = (otherId && userById(otherId)) || me;
    picture = <Avatar user={person} size={24} presence={false} />;
  } else if (channel?.type === 'group') picture = <Users size={16} aria-hidden="true" />;

  return (
    <div className="shell popout">
      <TitleBar>
        <span className="popout-title">
          {channel && <span className="popout-picture">{picture}</span>}
          <span className="popout-name">{channel?.name || 'Conversa'}</span>
        </span>
      </TitleBar>
      <ConnectivityBanner />
      <main className="popout-body">
        {channel ? (
          <Thread channel={channel} />
        ) : (
          <div className="popout-waiting" role="status">
            <p>Carregando conversa…</p>
            <p>Se não abrir, a conversa pode não existir mais.</p>
          </div>
        )}
      </main>
      {infoUserId && (
        <UserInfoModal userId={infoUserId} onClose={closeUserInfo} onOpenPerson={openUserInfo} />
      )}
    </div>
  );
}
