import type { Channel } from '../../service/records';
import { useActions, useMe } from '../../workspace/AppProvider';
import { ErrorLine } from '../../kit/fields';
import { Dialog } from '../../kit/Dialog';
import { TwoStepButton } from '../../kit/TwoStepButton';
import { MembersEditor } from '../teams/MembersEditor';
import { memberChanges, useConversationMembers, useDialogActions } from '../teams/members';

/** A group's people: who is in it, adding more, and leaving it. */
export function GroupMembersModal({ channel, onClose }: { channel: Channel; onClose: () => void }) {
  const me = useMe();
  const { refreshChannels, clearActiveChannel } = useActions();
  const { members, reload } = useConversationMembers(channel.id);
  const { busy, setBusy, error, run } = useDialogActions(onClose);

  const leave = () =>
    run(
      async () => {
        await memberChanges.remove(channel.id, me.id);
        clearActiveChannel();
        await refreshChannels();
      },
      'Falha ao sair.',
      true,
    );

  return (
    <Dialog title={`Participantes · ${channel.name}`} onClose={onClose} wide>
      <div className="msg-stack">
        <h3 className="kit-section-title">{`Participantes (${members.length})`}</h3>
        <MembersEditor
          channelId={channel.id}
          members={members}
          onChanged={async () => {
            reload();
            await refreshChannels();
          }}
          busy={busy}
          setBusy={setBusy}
          run={(work, fallback) => run(work, fallback, false)}
        />
        <div className="kit-row-end">
          <TwoStepButton
            label="Sair do grupo"
            confirmLabel="Confirmar saída do grupo"
            disabled={busy}
            onConfirm={() => void leave()}
          />
        </div>
      </div>
      <ErrorLine text={error} />
    </Dialog>
  );
}
