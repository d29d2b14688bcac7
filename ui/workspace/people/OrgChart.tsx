import { useState } from 'react';
import { Avatar } from '../../kit/Avatar';
import { buildTree, lacksHierarchy, type OrgTreeNode } from './orgTree';
import { useOrg } from './useLoaded';
import { UserInfoModal } from './UserInfoModal';

function OrgBranch({ node, onOpen }: { node: OrgTreeNode; onOpen: (id: string) => void }) {
  return (
    <li className="org-branch">
      <button type="button" className="org-node" onClick={() => onOpen(node.id)}>
        <Avatar user={{ ...node, presence: node.presence ?? 'offline' }} size={40} />
        <strong>{node.name}</strong>
        {node.title && <span>{node.title}</span>}
        {node.children.length > 0 && (
          <span className="org-node-count" aria-label={`${node.children.length} subordinados`}>
            {node.children.length}
          </span>
        )}
      </button>
      {node.children.length > 0 && (
        <ul className="org-level">
          {node.children.map((child) => (
            <OrgBranch key={child.id} node={child} onOpen={onOpen} />
          ))}
        </ul>
      )}
    </li>
  );
}

/** The organisation drawn from the top; a person's card reloads the chart when it closes. */
export function OrgChart() {
  const [round, setRound] = useState(0);
  const [openId, setOpenId] = useState<string | null>(null);
  const org = useOrg(true, round);

  let content: React.ReactNode;
  if (org.status === 'loading') content = <p className="people-muted">Carregando organograma…</p>;
  else if (org.status === 'failed')
    content = (
      <p className="people-muted" role="alert">
        Não foi possível carregar o organograma.
      </p>
    );
  else if (org.value.length === 0) content = <p className="people-muted">Sem dados de equipe</p>;
  else {
    const roots = buildTree(org.value);
    content = (
      <>
        {lacksHierarchy(org.value, roots) && (
          <p className="org-hint">
            Ainda não há hierarquia definida. Abra uma pessoa em <strong>Pessoas</strong> e defina o
            cargo e a quem ela se reporta para montar o organograma.
          </p>
        )}
        <ul className="org-level org-roots">
          {roots.map((root) => (
            <OrgBranch key={root.id} node={root} onOpen={setOpenId} />
          ))}
        </ul>
      </>
    );
  }

  return (
    <div className="org-chart">
      {content}
      {openId && (
        <UserInfoModal
          userId={openId}
          onOpenPerson={setOpenId}
          onClose={() => {
            setOpenId(null);
            setRound((count) => count + 1);
          }}
        />
      )}
    </div>
  );
}
