import type { ReactNode } from 'react';
import logoUrl from '../assets/logo.svg';
import { dragRegionHandlers } from './dragRegion';
import { WindowControls } from './WindowControls';
import './TitleBar.css';

interface Props {
  children?: ReactNode;
  onSearch?: () => void;
}

export function TitleBar({ children, onSearch }: Props) {
  return (
    <header className="title-bar" {...dragRegionHandlers(true)}>
      <div className="title-bar-lead">
        {children ?? (
          <span className="title-bar-brand">
            <img src={logoUrl} alt="" width={18} height={18} />
            <span>Korvel</span>
          </span>
        )}
      </div>
      {onSearch && (
        <button
          type="button"
          className="title-bar-search no-drag"
          title="Buscar (⌘K)"
          onClick={onSearch}
        >
          <svg viewBox="0 0 16 16" aria-hidden="true">
            <circle cx="7" cy="7" r="4.5" />
            <path d="M10.5 10.5L14 14" />
          </svg>
          <span className="title-bar-search-text">Buscar pessoas, mensagens, agenda…</span>
          <kbd>⌘K</kbd>
        </button>
      )}
      <div className="title-bar-spacer" />
      <WindowControls />
    </header>
  );
}
