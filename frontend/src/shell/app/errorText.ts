// The text of a failure as a notice shows it.
import { translateMessage } from "../i18n";

/** The translated message of an error, or of any other value turned into text. */
export function errorText(error: unknown): string {
  return translateMessage(error instanceof Error ? error.message : String(error));
}
