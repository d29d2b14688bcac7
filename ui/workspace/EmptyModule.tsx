import './EmptyModule.css';

/** The area of a module whose screens are not part of this build yet. */
export function EmptyModule({ name }: { name: string }) {
  return (
    <section className="empty-module" aria-label={name}>
      <h1>{name}</h1>
    </section>
  );
}
