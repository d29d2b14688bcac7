import { useCallback, useEffect, useState } from 'react';
import { client } from '../../service/client';
import type { Message } from '../../service/records';
import type { MessageActions } from '../render/MessageItem';
import type { ConversationStore } from './conversationStore';
import { tokenToTaskTitle } from './threadTexts';

export const NOTICE_MS = 2800;

export type AskFor = { kind: 'report' | 'task'; message: Message } | null;

interface Inputs {
  channelId: string;
  conversations: ConversationStore;
  refreshChannels: () => Promise<void>;
  onReply: (message: Message) => void;
  onForward: (message: Message) => void;
  confirm: (question: string) => boolean;
}

/** Message actions report success only. */
const quietly = (work: Promise<unknown>) => {
  work.catch(() => undefined);
};

/** What each message's menu does on the service, with the view's short notices. */
export function useMessageActions(inputs: Inputs) {
  const { channelId, conversations, refreshChannels, onReply, onForward, confirm } = inputs;
  const [notice, setNotice] = useState('');
  const [askFor, setAskFor] = useState<AskFor>(null);

  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => setNotice(''), NOTICE_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [notice]);

  const reload = useCallback(() => conversations.reload(channelId), [conversations, channelId]);

  const actionsFor = (message: Message): MessageActions => ({
    onReact: (emoji) => {
      conversations.toggleReaction(channelId, message.id, emoji);
      // Reloaded whatever the answer, so a refused change does not stay on screen.
      quietly(client.toggleReaction(message.id, emoji).finally(reload));
    },
    onReply: () => onReply(message),
    onEdit: (text) => {
      quietly(client.editMessage(message.id, text).then(reload).then(refreshChannels));
    },
    onForward: () => onForward(message),
    onTogglePin: () => {
      const pinned = !message.pinned;
      conversations.setPinned(channelId, message.id, pinned);
      quietly(
        client
          .setMessagePinned(message.id, pinned)
          .then(() => setNotice(pinned ? 'Mensagem fixada no chat.' : 'Mensagem desafixada.'))
          .finally(reload),
      );
    },
    onMarkUnread: () => {
      quietly(
        client
          .markUnread(channelId)
          .then(refreshChannels)
          .then(() => setNotice('Conversa marcada como não lida.')),
      );
    },
    onSave: () => {
      quietly(
        client
          .setMessageSaved(message.id, true)
          .then(() => setNotice('Mensagem salva para consultar depois.')),
      );
    },
    onCreateTask: () => setAskFor({ kind: 'task', message }),
    onReport: () => setAskFor({ kind: 'report', message }),
    onDelete: () => {
      if (!confirm('Excluir esta mensagem?')) return;
      quietly(
        client.deleteMessage(message.id).then(() => {
          conversations.remove(channelId, message.id);
          setNotice('Mensagem excluída.');
          return refreshChannels();
        }),
      );
    },
  });

  /** The answer to the open question (report reason or task title). */
  const answer = (text: string) => {
    if (!askFor) return;
    const { kind, message } = askFor;
    if (kind === 'report') {
      quietly(
        client
          .reportMessage(message.id, text)
          .then(() => setNotice('Mensagem relatada. A equipe responsável foi avisada.')),
      );
    } else {
      quietly(
        client
          .createTask({
            title: text,
            description: message.text,
            channelId,
            sourceMessageId: message.id,
          })
          .then(() => setNotice('Tarefa criada a partir da mensagem.')),
      );
    }
  };

  const question = askFor && {
    title: askFor.kind === 'report' ? 'Motivo do relato' : 'Título da tarefa',
    initial:
      askFor.kind === 'report' ? 'Conteúdo inadequado' : tokenToTaskTitle(askFor.message.text),
    confirmLabel: askFor.kind === 'report' ? 'Relatar' : 'Criar',
  };

  return {
    actionsFor,
    notice,
    setNotice,
    question,
    answer,
    closeQuestion: () => setAskFor(null),
  };
}
