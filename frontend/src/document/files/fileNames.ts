// File names made from project names and canvas titles: characters that no
// file system accepts are replaced, and a name that ends up empty falls back
// to a default.
import { translate } from "../../shell/i18n/language";
import type { Project } from "../types";

export const projectFileExtension = ".vellicor";
export const pngFileExtension = ".png";
/** How many code points of a canvas title a PNG file name keeps. */
export const pngTitleLimit = 64;

const forbidden = /[<>:"/\\|?*\u0000-\u001F]/gu;
const trailingDotsAndSpace = /[.\p{White_Space}]+$/u;
const leadingSpace = /^\p{White_Space}+/u;
const trailingSpace = /\p{White_Space}+$/u;

/**
 * A text made safe as a file name: the characters < > : " / \ | ? * and the
 * control characters U+0000 to U+001F become "_", a trailing run of dots and
 * white space is cut and the rest is trimmed. The result may be empty.
 */
export function sanitizeFileName(text: string): string {
  return text.replace(forbidden, "_").replace(trailingDotsAndSpace, "").replace(leadingSpace, "").replace(trailingSpace, "");
}

/** The file name a project is saved under: its sanitised name, else "未命名项目", then ".vellicor". */
export function projectFileName(project: Pick<Project, "name">): string {
  return (sanitizeFileName(project.name) || translate("未命名项目")) + projectFileExtension;
}

/** The file name of an exported canvas: the title's first 64 code points sanitised, else "Vellicor", then ".png". */
export function pngFileName(title: string): string {
  const cut = Array.from(title).slice(0, pngTitleLimit).join("");
  return (sanitizeFileName(cut) || "Vellicor") + pngFileExtension;
}
