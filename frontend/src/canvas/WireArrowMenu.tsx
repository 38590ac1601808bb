// The toolbar's menu for the arrow style of new wires, and the inspector's
// buttons for the style of the selected wires.
import { memo } from "react";
import { Check, ChevronDown } from "lucide-react";
import type { ArrowStyle } from "../document";
import { translate } from "../shell/i18n";
import { usePopupMenu } from "./usePopupMenu";
import { ArrowIcon } from "./WireMarkers";
import { arrowStyleOptions, arrowStyles } from "./wireStyles";

interface ArrowChoiceProps {
  value: ArrowStyle;
  onChange: (arrow: ArrowStyle) => void;
}

function WireArrowMenuView({ value, onChange }: ArrowChoiceProps) {
  const menu = usePopupMenu(false, Math.max(0, arrowStyleOptions.indexOf(value)));
  const label = translate("新连线箭头样式");
  return (
    <div className="wire-arrow-menu nopan" {...menu.anchorProps}>
      <button
        type="button"
        className="icon-button"
        aria-label={label}
        title={`${label} · ${translate(arrowStyles[value].label)}`}
        {...menu.triggerProps}
      >
        <ArrowIcon arrow={value} />
        <ChevronDown size={10} aria-hidden="true" />
      </button>
      {menu.shown && (
        <div className="popup-menu wire-arrow-popup" aria-label={label} {...menu.menuProps}>
          {arrowStyleOptions.map((arrow) => (
            <button
              key={arrow}
              type="button"
              role="menuitemradio"
              aria-checked={arrow === value}
              tabIndex={-1}
              onClick={() => {
                onChange(arrow);
                menu.dismiss();
              }}
            >
              <ArrowIcon arrow={arrow} />
              <span>{translate(arrowStyles[arrow].label)}</span>
              {arrow === value && <Check size={15} aria-hidden="true" />}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export const WireArrowMenu = memo(WireArrowMenuView);

function WireArrowPickerView({ value, onChange }: { value: ArrowStyle | undefined; onChange: (arrow: ArrowStyle) => void }) {
  return (
    <fieldset className="wire-arrow-picker">
      <legend>{translate("箭头样式")}</legend>
      <div className="wire-arrow-options">
        {arrowStyleOptions.map((arrow) => {
          const label = translate(arrowStyles[arrow].label);
          return (
            <button key={arrow} type="button" aria-label={label} title={label} aria-pressed={arrow === value} onClick={() => onChange(arrow)}>
              <ArrowIcon arrow={arrow} />
            </button>
          );
        })}
      </div>
    </fieldset>
  );
}

/** The value is undefined when the selected wires do not share one style. */
export const WireArrowPicker = memo(WireArrowPickerView);
