// The advice after a first sign-in with an initial password: it stands in
// for the notice until the user changes the password or puts it off.
import { translate } from "../i18n";

export interface PasswordAdviceProps {
  onLater: () => void;
  onChangePassword: () => void;
}

export function PasswordAdvice({ onLater, onChangePassword }: PasswordAdviceProps) {
  return (
    <div className="toast toast-password-advice">
      <span className="toast-message" role="status">
        {translate("这是你的首次登录，建议更改初始密码。")}
      </span>
      <div className="cloud-item-actions">
        <button type="button" className="outline-button" onClick={onLater}>
          {translate("稍后再改")}
        </button>
        <button type="button" className="outline-button" onClick={onChangePassword}>
          {translate("更改密码")}
        </button>
      </div>
    </div>
  );
}
