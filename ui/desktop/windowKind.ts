export interface WindowKind {
  isToast: boolean;
  isFormandoAction: boolean;
  isCall: boolean;
  popoutChannel: string | null;
}

export function readWindowKind(search: string): WindowKind {
  const params = new URLSearchParams(search);
  const graduateId = Number(params.get('id'));
  return {
    isToast: params.get('toast') === '1',
    isFormandoAction: Boolean(params.get('fmaction')) && graduateId > 0,
    isCall: params.get('call') === '1',
    popoutChannel: params.get('popout') || null,
  };
}

const current = readWindowKind(window.location.search);

export const IS_TOAST_WINDOW = current.isToast;
export const IS_FORMANDO_ACTION_WINDOW = current.isFormandoAction;
export const IS_CALL_WINDOW = current.isCall;
export const POPOUT_CHANNEL = current.popoutChannel;
