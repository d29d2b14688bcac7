import { Suspense } from 'react';
import { EmptyModule } from '../workspace/EmptyModule';
import { manifestOf } from './railModel';

/** The screen of the module shown; an unknown id shows nothing. */
export function ModuleView({ module }: { module: string }) {
  const manifest = manifestOf(module);
  if (!manifest) return null;
  const Panel = manifest.panel;
  if (!Panel) return <EmptyModule name={manifest.rail.label} />;
  return (
    <Suspense fallback={<div className="module-loading">Carregando módulo...</div>}>
      <Panel />
    </Suspense>
  );
}
