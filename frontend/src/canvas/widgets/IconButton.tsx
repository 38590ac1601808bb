// The icon button: an icon (and optional children) whose label is both its
// accessible name and its tooltip. Further properties go to the button and
// win over the defaults.
import type { ButtonHTMLAttributes, ReactNode } from "react";
import type { LucideIcon } from "lucide-react";

export interface IconButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  icon: LucideIcon;
  label: string;
  className?: string;
  children?: ReactNode;
}

export function IconButton({ icon: Icon, label, className, children, ...rest }: IconButtonProps) {
  return (
    <button type="button" aria-label={label} title={label} {...rest} className={className ? `icon-button ${className}` : "icon-button"}>
      <Icon size={17} strokeWidth={1.8} aria-hidden="true" />
      {children}
    </button>
  );
}
