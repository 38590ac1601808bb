// The header's account button: signed out it asks for the cloud dialog to
// sign in; signed in it shows the user name and opens the account menu.
import { useEffect, useMemo, useState, type Ref } from "react";
import { ChevronDown, Cloud, LogOut, Settings } from "lucide-react";
import { ContextMenu, type MenuAnchor, type MenuItem } from "../../canvas/menus";
import type { CloudSession } from "../../cloud";
import { getLanguage, translate } from "../i18n";
import { menuIcon, openMenuByKey } from "./menuParts";

export interface AccountMenuProps {
  session: CloudSession | null;
  /** Busy: the button is disabled and an open menu closes. */
  disabled: boolean;
  /** The owner returns the focus here after signing in and after the account page. */
  buttonRef?: Ref<HTMLButtonElement>;
  /** The cloud projects dialog (signing in first while signed out). */
  onProjects: () => void;
  /** The account page. */
  onManage: () => void;
  onLogout: () => void;
}

export const accountMenuId = "account-menu";

export function AccountMenu({ session, disabled, buttonRef, onProjects, onManage, onLogout }: AccountMenuProps) {
  const [anchor, setAnchor] = useState<MenuAnchor | null>(null);
  const signedIn = session !== null;
  const shown = anchor !== null && signedIn && !disabled;
  const language = getLanguage();

  useEffect(() => {
    if (disabled || !signedIn) setAnchor(null);
  }, [disabled, signedIn]);

  const items = useMemo<MenuItem[]>(
    () => [
      { id: "manage", label: translate("管理"), icon: menuIcon(Settings), run: onManage },
      { id: "projects", label: translate("云端项目"), icon: menuIcon(Cloud), run: onProjects },
      { id: "logout", label: translate("退出"), icon: menuIcon(LogOut), run: onLogout },
    ],
    // The labels follow the language: the owner re-renders on every switch.
    [language, onManage, onProjects, onLogout],
  );

  if (!session) {
    const label = translate("登录云端");
    return (
      <button
        ref={buttonRef}
        type="button"
        className="cloud-account-button"
        aria-label={label}
        title={label}
        disabled={disabled}
        aria-haspopup="dialog"
        onClick={onProjects}
      >
        <Cloud size={17} strokeWidth={1.8} aria-hidden="true" />
        <span>{translate("登录")}</span>
      </button>
    );
  }

  const name = session.user.username;
  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className="cloud-account-button signed-in"
        aria-label={name}
        title={name}
        disabled={disabled}
        aria-haspopup="menu"
        aria-expanded={shown}
        aria-controls={shown ? accountMenuId : undefined}
        onClick={(event) => {
          const trigger = event.currentTarget;
          setAnchor((current) => (current ? null : { trigger }));
        }}
        onKeyDown={(event) => {
          if (!shown) openMenuByKey(event, setAnchor);
        }}
      >
        <Cloud size={17} strokeWidth={1.8} aria-hidden="true" />
        <span>{name}</span>
        <ChevronDown size={13} aria-hidden="true" className="account-chevron" />
      </button>
      {shown && <ContextMenu id={accountMenuId} anchor={anchor} label={translate("账号菜单")} items={items} onClose={() => setAnchor(null)} />}
    </>
  );
}
