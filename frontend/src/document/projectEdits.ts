// Edits of the project itself: custom colours and new canvases.
import { palette } from "./constants";
import { translate } from "../shell/i18n/language";
import type { Project } from "./types";

const paletteColors: ReadonlySet<string> = new Set(palette);

/** Appends the colour in lower case; the same project when it is there already or is a palette colour. */
export function addCustomColor(project: Project, color: string): Project {
  const lower = color.toLowerCase();
  if (paletteColors.has(lower) || project.customColors.includes(lower)) return project;
  return { ...project, customColors: [...project.customColors, lower] };
}

/** Removes the colour (compared in lower case); the same project when it is not there. */
export function removeCustomColor(project: Project, color: string): Project {
  const lower = color.toLowerCase();
  if (!project.customColors.includes(lower)) return project;
  return { ...project, customColors: project.customColors.filter((existing) => existing !== lower) };
}

/** Appends an empty independent canvas, titled "Canvas n" (first free n from 2) unless a title is given. Always a new project. */
export function addCanvas(project: Project, id: string, title?: string): Project {
  let name = title;
  if (name === undefined) {
    const taken = new Set(project.canvases.map((canvas) => canvas.title));
    const prefix = translate("画布 ");
    let number = 2;
    while (taken.has(prefix + number)) number += 1;
    name = prefix + number;
  }
  return { ...project, canvases: [...project.canvases, { id, title: name, graph: { nodes: [], edges: [] } }] };
}
