interface Props {
  label: string;
  value: string | undefined;
  href?: string;
  onClick?: () => void;
}

/** A label and its value; the value is a link only when it exists and has somewhere to go. */
export function InfoRow({ label, value, href, onClick }: Props) {
  let shown: React.ReactNode = value || '-';
  if (value && href) shown = <a href={href}>{value}</a>;
  else if (value && onClick)
    shown = (
      <button type="button" className="link-button" onClick={onClick}>
        {value}
      </button>
    );
  return (
    <div className="info-row">
      <dt>{label}</dt>
      <dd>{shown}</dd>
    </div>
  );
}
