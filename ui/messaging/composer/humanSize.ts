const UNITS = ['B', 'KB', 'MB', 'GB'];

export function humanSize(bytes: number): string {
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const shown =
    unit === 0 ? String(Math.round(value)) : value < 10 ? value.toFixed(1) : value.toFixed(0);
  return `${shown.replace('.', ',')} ${UNITS[unit]}`;
}
