export default function SettingsPanel({ onClose }: { onClose: () => void }) {
  return (
    <button type="button" onClick={onClose}>
      Configurações
    </button>
  );
}
