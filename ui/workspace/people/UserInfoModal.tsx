import { Mail, MessageCircle, Network, Phone } from 'lucide-react';
import { Fragment, useState, type KeyboardEvent } from 'react';
import type { UserDetail } from '../../service/records';
import { useActions, useMe } from '../AppProvider';
import { Avatar } from '../../kit/Avatar';
import { presenceLabel } from '../presence';
import { mailHref, telHref, useLocalClock, youSuffix } from './contact';
import { Dialog } from '../../kit/Dialog';
import { InfoRow } from './InfoRow';
import { OrgTab } from './OrgTab';
import { useOrg, useUserDetail } from './useLoaded';

interface Props {
  userId: string;
  onClose: () => void;
  onOpenPerson?: (id: string) => void;
}

const TABS = ['Visão geral', 'Contato', 'Organização'] as const;
type Tab = (typeof TABS)[number];

const CLOCK_EVERY_MS = 30_000;

type ContactRow =
  'E-mail' | 'Telefone' | 'Chat' | 'Empresa' | 'Cargo' | 'Departamento' | 'Reporta-se a';

function ContactRows({
  person,
  startChat,
  openManager,
  rows,
}: {
  person: UserDetail;
  startChat?: () => void;
  openManager?: () => void;
  rows: readonly ContactRow[];
}) {
  const all: Record<ContactRow, React.ReactNode> = {
    'E-mail': <InfoRow label="E-mail" value={person.email} href={mailHref(person.email)} />,
    Telefone: <InfoRow label="Telefone" value={person.phone} href={telHref(person.phone)} />,
    Chat: <InfoRow label="Chat" value={person.email} onClick={startChat} />,
    Empresa: <InfoRow label="Empresa" value={person.company} />,
    Cargo: <InfoRow label="Cargo" value={person.role} />,
    Departamento: <InfoRow label="Departamento" value={person.department} />,
    'Reporta-se a': (
      <InfoRow label="Reporta-se a" value={person.managerName} onClick={openManager} />
    ),
  };
  return (
    <dl className="info-rows">
      {rows.map((row) => (
        <Fragment key={row}>{all[row]}</Fragment>
      ))}
    </dl>
  );
}

function PersonCard({ person, onClose, onOpenPerson }: Props & { person: UserDetail }) {
  const actions = useActions();
  const me = useMe();
  const [tab, setShownTab] = useState<Tab>('Visão geral');
  const [more, setMore] = useState(false);
  // The organisation is fetched once per card, the first time its tab is shown.
  const [orgWanted, setOrgWanted] = useState(false);
  const org = useOrg(orgWanted);
  const setTab = (name: Tab) => {
    setShownTab(name);
    if (name === 'Organização') setOrgWanted(true);
  };
  const clock = useLocalClock(CLOCK_EVERY_MS);
  const isMe = person.id === me.id;
  const startChat = isMe
    ? undefined
    : () => {
        void actions.startDm(person.id).catch(() => undefined);
        onClose();
      };
  const managerId = person.managerId;
  const openManager = onOpenPerson && managerId ? () => onOpenPerson(managerId) : undefined;
  const tel = telHref(person.phone);
  const mail = mailHref(person.email);
  const hasMore = Boolean(person.phone || person.department || person.managerId);

  const onTabKey = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return;
    const step = event.key === 'ArrowRight' ? 1 : TABS.length - 1;
    const next = TABS[(TABS.indexOf(tab) + step) % TABS.length];
    setTab(next);
    document.getElementById(tabId(next))?.focus();
  };
  const tabId = (name: Tab) => `person-tab-${TABS.indexOf(name)}`;

  return (
    <>
      <div className="info-head">
        <Avatar user={person} size={64} />
        <div>
          <strong className="info-name">
            {person.name}
            {youSuffix(isMe)}
          </strong>
          <span>
            {[person.role, person.department].filter(Boolean).join(' · ') || 'Sem cargo definido'}
          </span>
        </div>
      </div>
      <div className="info-tools">
        {startChat && (
          <button type="button" className="btn" onClick={startChat}>
            <MessageCircle size={15} aria-hidden="true" />
            Mensagem
          </button>
        )}
        <button type="button" className="btn" onClick={() => setTab('Organização')}>
          <Network size={15} aria-hidden="true" />
          Organização
        </button>
        {tel && (
          <a className="btn" href={tel} title="Ligar">
            <Phone size={15} aria-hidden="true" />
            {person.phone}
          </a>
        )}
        {mail && (
          <a className="btn" href={mail} title="E-mail">
            <Mail size={15} aria-hidden="true" />
            {person.email}
          </a>
        )}
      </div>
      <div className="info-tabs" role="tablist" aria-label="Seções" onKeyDown={onTabKey}>
        {TABS.map((name) => (
          <button
            key={name}
            id={tabId(name)}
            type="button"
            role="tab"
            aria-selected={tab === name}
            tabIndex={tab === name ? 0 : -1}
            onClick={() => setTab(name)}
          >
            {name}
          </button>
        ))}
      </div>
      <div className="info-panel" role="tabpanel" aria-labelledby={tabId(tab)}>
        {tab === 'Visão geral' && (
          <>
            <p className="info-presence">
              <span className={`presence-swatch presence-${person.presence}`} aria-hidden="true" />
              {presenceLabel(person.presence)}
              {person.statusText ? ` · ${person.statusText}` : ''}
            </p>
            <p className="info-muted">{clock} Seu horário local</p>
            <h3>Informações de contato</h3>
            <ContactRows
              person={person}
              startChat={startChat}
              rows={['E-mail', 'Chat', 'Empresa', 'Cargo']}
            />
            {hasMore && (
              <>
                <button
                  type="button"
                  className="link-button"
                  aria-expanded={more}
                  onClick={() => setMore((shown) => !shown)}
                >
                  {more
                    ? 'Mostrar menos informações de contato'
                    : 'Mostrar mais informações de contato'}
                </button>
                {more && (
                  <ContactRows
                    person={person}
                    openManager={openManager}
                    rows={['Telefone', 'Departamento', 'Reporta-se a']}
                  />
                )}
              </>
            )}
          </>
        )}
        {tab === 'Contato' && (
          <ContactRows
            person={person}
            startChat={startChat}
            openManager={openManager}
            rows={[
              'E-mail',
              'Telefone',
              'Chat',
              'Empresa',
              'Cargo',
              'Departamento',
              'Reporta-se a',
            ]}
          />
        )}
        {tab === 'Organização' && <OrgTab person={person} org={org} onOpenPerson={onOpenPerson} />}
      </div>
    </>
  );
}

/** The full person card; a new person starts again on the overview. */
export function UserInfoModal({ userId, onClose, onOpenPerson }: Props) {
  const loaded = useUserDetail(userId);
  let title = 'Carregando…';
  let body: React.ReactNode = <p className="info-muted">Carregando…</p>;
  if (loaded.status === 'failed') {
    title = 'Pessoa';
    body = (
      <p className="info-error" role="alert">
        Não foi possível carregar os dados desta pessoa.
      </p>
    );
  } else if (loaded.status === 'ready' && !loaded.value) {
    title = 'Pessoa';
    body = <p className="info-muted">Usuário não encontrado.</p>;
  } else if (loaded.status === 'ready' && loaded.value) {
    title = loaded.value.name;
    body = (
      <PersonCard
        key={userId}
        userId={userId}
        person={loaded.value}
        onClose={onClose}
        onOpenPerson={onOpenPerson}
      />
    );
  }
  return (
    <Dialog title={title} hideTitle onClose={onClose} className="info-dialog">
      {body}
    </Dialog>
  );
}
