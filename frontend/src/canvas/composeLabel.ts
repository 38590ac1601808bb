// Labels composed of several translated pieces. Chinese pieces are joined as
// they are; English pieces get one blank between them where neither side
// already has white space, so words never run together.
import { getLanguage, translate } from "../shell/i18n";

export function joinPieces(pieces: readonly string[], language = getLanguage()): string {
  if (language !== "en") return pieces.join("");
  let text = "";
  for (const piece of pieces) {
    if (piece === "") continue;
    if (text !== "" && !/\s$/.test(text) && !/^\s/.test(piece)) text += " ";
    text += piece;
  }
  return text;
}

/** Translates each source text and joins the results as `joinPieces` does. */
export function composeLabel(...sourceTexts: string[]): string {
  return joinPieces(sourceTexts.map((text) => translate(text)));
}
