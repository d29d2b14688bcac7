import { Search } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useActions, useMe, usePeople } from '../AppProvider';
import { Avatar } from '../../kit/Avatar';
import { presenceLabel } from '../presence';
import { AvatarHoverCard } from './AvatarHoverCard';
import { youSuffix } from './contact';
import { groupByDepartment, peopleCount, searchPeople } from './directory';
import { OrgChart } from './OrgChart';
import './people.css';

type View = 'directory' | 'org';

function Directory() {
  const users = usePeople((state) => state.users);
  const me = useMe();
  const { openUserInfo } = useActions();
  const [query, setQuery] = useState('');
  const found = searchPeople(users, query);
  return (
    <>
      <div className="people-search">
        <label className="people-search-field">
          <Search size={16} aria-hidden="true" />
          <input
            type="search"
            aria-label="Buscar pessoas"
            placeholder="Buscar por nome, cargo ou setor"
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
            }}
          />
        </label>
        <span className="people-count" aria-live="polite">
          {peopleCount(found.length)}
        </span>
      </div>
      {found.length === 0 ? (
        <div className="people-empty">
          <strong>Nenhuma pessoa encontrada</strong>
          <p>Ajuste a busca para encontrar quem você procura.</p>
        </div>
      ) : (
        groupByDepartment(found).map((group) => (
          <section key={group.name} className="people-group" aria-label={group.name}>
            <h2>
              {group.name} <span>{group.people.length}</span>
            </h2>
            <ul className="people-cards">
              {group.people.map((person) => (
                <li key={person.id} className="people-card">
                  <AvatarHoverCard userId={person.id}>
                    <Avatar user={person} size={44} />
                  </AvatarHoverCard>
                  <button
                    type="button"
                    className="people-card-open"
                    onClick={() => {
                      openUserInfo(person.id);
                    }}
                  >
                    <strong>
                      {person.name}
                      {youSuffix(person.id === me.id)}
                    </strong>
                    <span>{person.role || person.department}</span>
                    <span className="people-card-status">
                      {person.statusText || presenceLabel(person.presence)}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        ))
      )}
    </>
  );
}

/** The "people" module: the directory, or the organisation chart. */
export default function PeoplePanel() {
  const { refreshUsers } = useActions();
  const [view, setView] = useState<View>('directory');
  useEffect(() => {
    void refreshUsers();
  }, [refreshUsers]);

  return (
    <section className="people-panel" aria-labelledby="people-title">
      <header className="people-head">
        <h1 id="people-title">{view === 'directory' ? 'Pessoas' : 'Organograma'}</h1>
        <div className="people-switch" role="group" aria-label="Visualização">
          <button
            type="button"
            aria-pressed={view === 'directory'}
            onClick={() => {
              setView('directory');
            }}
          >
            Diretório
          </button>
          <button
            type="button"
            aria-pressed={view === 'org'}
            onClick={() => {
              setView('org');
            }}
          >
            Organograma
          </button>
        </div>
      </header>
      <div className="people-body">{view === 'directory' ? <Directory /> : <OrgChart />}</div>
    </section>
  );
}
