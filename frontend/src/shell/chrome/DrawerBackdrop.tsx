// The shade behind an open drawer; a press on it closes the drawer.
import { translate } from "../i18n";

export interface DrawerBackdropProps {
  onClose: () => void;
}

export function DrawerBackdrop({ onClose }: DrawerBackdropProps) {
  return <button type="button" className="drawer-backdrop" tabIndex={-1} aria-label={translate("关闭侧栏")} onClick={() => onClose()} />;
}
