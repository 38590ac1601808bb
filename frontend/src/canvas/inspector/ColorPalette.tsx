// The colour swatches of the inspector: the built-in palette, the project's
// custom colours with their delete menu, the free colour control and the
// button that keeps the current colour as a custom one.
import { useEffect, useRef, useState, type MouseEvent } from "react";
import { Palette, Plus, Trash2 } from "lucide-react";
import { palette, type EditGroup } from "../../document";
import { translate } from "../../shell/i18n";
import { IconButton, accentStyle } from "../widgets";
import { canAddColor, colorKey, paletteMenuPlace, paletteNames } from "./paletteColors";

export interface ColorPaletteProps {
  /** The id of the element that names the palette. */
  labelId: string;
  value: string;
  customColors: readonly string[];
  /** `group` is shared by the changes made through one opening of the colour control. */
  onPick: (color: string, group?: EditGroup) => void;
  onAdd: (color: string) => void;
  onRemove: (color: string) => void;
}

interface PaletteMenu {
  color: string;
  left: number;
  top: number;
}

export function ColorPalette({ labelId, value, customColors, onPick, onAdd, onRemove }: ColorPaletteProps) {
  const current = colorKey(value);
  const [menu, setMenu] = useState<PaletteMenu | null>(null);
  const paletteRef = useRef<HTMLDivElement | null>(null);
  const menuRef = useRef<HTMLDivElement | null>(null);
  const inputRef = useRef<HTMLInputElement | null>(null);
  const menuSwatch = useRef<HTMLButtonElement | null>(null);
  // The undo group of the colour control's current opening.
  const pickerGroup = useRef<EditGroup | null>(null);

  const shownMenu = menu && customColors.some((color) => colorKey(color) === colorKey(menu.color)) ? menu : null;

  const menuColor = shownMenu?.color;

  // The menu's one item takes the focus when the menu opens.
  useEffect(() => {
    if (menuColor !== undefined) menuRef.current?.querySelector("button")?.focus();
  }, [menuColor]);

  useEffect(() => {
    if (menuColor === undefined) return;
    const onPress = (event: PointerEvent) => {
      if (!(event.target instanceof Node) || !menuRef.current?.contains(event.target)) setMenu(null);
    };
    window.addEventListener("pointerdown", onPress, true);
    return () => window.removeEventListener("pointerdown", onPress, true);
  }, [menuColor]);

  const openMenu = (color: string, event: MouseEvent<HTMLButtonElement>) => {
    event.preventDefault();
    event.stopPropagation();
    const paletteBox = paletteRef.current?.getBoundingClientRect();
    if (!paletteBox) return;
    menuSwatch.current = event.currentTarget;
    setMenu({ color, ...paletteMenuPlace(paletteBox, event.currentTarget.getBoundingClientRect()) });
  };

  const startPicking = () => {
    pickerGroup.current = null;
  };

  return (
    <div ref={paletteRef} className="color-palette" role="group" aria-labelledby={labelId}>
      {palette.map((color) => (
        <button
          key={color}
          type="button"
          className="color-swatch"
          style={accentStyle(color)}
          aria-label={translate(paletteNames.get(color) ?? color)}
          aria-pressed={current === color}
          onClick={() => onPick(color)}
        />
      ))}
      {customColors.map((color) => (
        <button
          key={color}
          type="button"
          className="color-swatch"
          style={accentStyle(color)}
          aria-label={translate("自定义颜色 ") + color}
          title={color + translate(" · 右击可删除")}
          aria-pressed={current === colorKey(color)}
          aria-haspopup="menu"
          aria-expanded={shownMenu !== null && colorKey(shownMenu.color) === colorKey(color)}
          onClick={() => onPick(color)}
          onContextMenu={(event) => openMenu(color, event)}
        />
      ))}
      <label className="custom-color" title={translate("自定义颜色")}>
        <Palette size={16} aria-hidden="true" />
        <input
          ref={inputRef}
          type="color"
          aria-label={translate("自定义颜色")}
          value={current}
          onFocus={startPicking}
          onBlur={startPicking}
          onClick={startPicking}
          onKeyDown={(event) => {
            if (event.key === "Enter" || event.key === " ") startPicking();
          }}
          onChange={(event) => {
            pickerGroup.current ??= {};
            onPick(event.currentTarget.value, pickerGroup.current);
          }}
        />
      </label>
      <IconButton
        icon={Plus}
        label={translate("添加当前颜色到色板")}
        className="palette-add"
        disabled={!canAddColor(current, customColors)}
        onClick={() => onAdd(current)}
      />
      {shownMenu && (
        <div
          ref={menuRef}
          role="menu"
          className="palette-menu"
          aria-label={translate("管理自定义颜色 ") + shownMenu.color}
          style={{ left: shownMenu.left, top: shownMenu.top }}
          onKeyDown={(event) => {
            if (event.key !== "Escape") return;
            event.preventDefault();
            event.stopPropagation();
            setMenu(null);
            menuSwatch.current?.focus();
          }}
        >
          <button
            type="button"
            role="menuitem"
            className="text-danger"
            onClick={() => {
              onRemove(shownMenu.color);
              setMenu(null);
              inputRef.current?.focus();
            }}
          >
            <Trash2 size={14} aria-hidden="true" />
            <span>{translate("删除颜色")}</span>
          </button>
        </div>
      )}
    </div>
  );
}
