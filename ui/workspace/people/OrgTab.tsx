import type { OrgNode, UserDetail } from '../../service/records';
import { Avatar } from '../../kit/Avatar';
import { countBelow, managerChain } from './orgTree';
import type { Loaded } from './useLoaded';

interface Props {
  person: UserDetail;
  org: Loaded<OrgNode[]>;
  onOpenPerson?: (id: string) => void;
}

function PersonTile({
  node,
  below,
  current,
  onOpen,
}: {
  node: OrgNode;
  below: number;
  current: boolean;
  onOpen?: () => void;
}) {
  const body = (
    <>
      <Avatar user={{ ...node, presence: node.presence ?? 'offline' }} size={36} />
      <span className="org-tile-text">
        <strong>{node.name}</strong>
        <span>{[node.title, node.department].filter(Boolean).join(' · ')}</span>
      </span>
      <span className="org-tile-count" title={`${below} pessoa(s) abaixo`}>
        {below}
      </span>
    </>
  );
  return onOpen && !current ? (
    <button type="button" className="org-tile" onClick={onOpen}>
      {body}
    </button>
  ) : (
    <div className={`org-tile${current ? ' org-tile-current' : ''}`} aria-current={current}>
      {body}
    </div>
  );
}

/** The person's place in the organisation: who is above, who reports to them. */
export function OrgTab({ person, org, onOpenPerson }: Props) {
  if (org.status === 'loading') return <p className="info-muted">Carregando organização…</p>;
  if (org.status === 'failed')
    return <p className="info-muted">Não foi possível carregar a organização.</p>;
  const nodes = org.value;
  const chain = managerChain(nodes, person.id);
  const reports = person.reports;
  return (
    <div className="org-tab">
      <h3>Linha hierárquica</h3>
      {chain.length === 0 ? (
        <p className="info-muted">Sem hierarquia definida para esta pessoa.</p>
      ) : (
        <ol className="org-chain">
          {chain.map((node) => (
            <li key={node.id}>
              <PersonTile
                node={node}
                below={countBelow(nodes, node.id)}
                current={node.id === person.id}
                onOpen={onOpenPerson && (() => onOpenPerson(node.id))}
              />
            </li>
          ))}
        </ol>
      )}
      {reports.length > 0 && (
        <>
          <h3>Subordinados diretos ({reports.length})</h3>
          <ul className="org-reports">
            {reports.map((report) => (
              <li key={report.id}>
                <button
                  type="button"
                  className="org-report"
                  disabled={!onOpenPerson}
                  onClick={() => onOpenPerson?.(report.id)}
                >
                  <Avatar user={report} size={28} />
                  <strong>{report.name}</strong>
                  <span>{report.role || '-'}</span>
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
