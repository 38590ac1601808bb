// The colour field shared by the node and group inspectors: the palette and
// the opacity slider, shown as a whole percentage.
import type { EditGroup } from "../../document";
import { translate } from "../../shell/i18n";
import { usePlainId } from "../plainId";
import { ColorPalette } from "./ColorPalette";
import type { ColorChange } from "./inspectorProps";

export interface ColorFieldProps {
  colorLabel: string;
  value: { color: string; opacity: number };
  customColors: readonly string[];
  onAddColor: (color: string) => void;
  onRemoveColor: (color: string) => void;
  onChange: (change: ColorChange, group?: EditGroup) => void;
}

export function opacityPercent(opacity: number): number {
  return Math.round(opacity * 100);
}

export function ColorField({ colorLabel, value, customColors, onAddColor, onRemoveColor, onChange }: ColorFieldProps) {
  const id = usePlainId("color-field");
  const labelId = `${id}-colors`;
  const sliderId = `${id}-opacity`;
  const percent = opacityPercent(value.opacity);
  return (
    <div className="color-field">
      <span className="field-label" id={labelId}>
        {colorLabel}
      </span>
      <ColorPalette
        labelId={labelId}
        value={value.color}
        customColors={customColors}
        onPick={(color, group) => onChange({ color }, group)}
        onAdd={onAddColor}
        onRemove={onRemoveColor}
      />
      <div className="opacity-field">
        <label htmlFor={sliderId}>{translate("不透明度")}</label>
        <output htmlFor={sliderId}>{percent}%</output>
        <input
          id={sliderId}
          type="range"
          min={0}
          max={100}
          step={1}
          value={percent}
          onChange={(event) => onChange({ opacity: Number(event.currentTarget.value) / 100 })}
        />
      </div>
    </div>
  );
}
