// The inspector column's width: set on the workspace, kept between the
// smallest width and half the workspace.

export const inspectorMinWidth = 240;

/** The step of ArrowLeft (wider) and ArrowRight (narrower) on the width handle. */
export const inspectorKeyStep = 16;

export function clampInspectorWidth(width: number, workspaceWidth: number): number {
  return Math.max(inspectorMinWidth, Math.min(Math.round(width), Math.floor(workspaceWidth / 2)));
}

/** Writes the preferred width on the workspace element. */
export function setPreferredInspectorWidth(workspace: HTMLElement, width: number): void {
  workspace.style.setProperty("--preferred-inspector-width", `${clampInspectorWidth(width, workspace.clientWidth)}px`);
}
