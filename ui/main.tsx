import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import App from './App';
import { suppressNativeContextMenu } from './desktop/contextMenu';
import { ErrorBoundary } from './desktop/ErrorBoundary';
import { IS_TOAST_WINDOW } from './desktop/windowKind';
import './theme.css';

if (IS_TOAST_WINDOW) document.documentElement.classList.add('toast-window');
suppressNativeContextMenu();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <ErrorBoundary>
        <App />
      </ErrorBoundary>
    </StrictMode>,
  );
}
