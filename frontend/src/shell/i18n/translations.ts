// The one dictionary from Chinese source text to English. Each area of the
// front end keeps its entries in a file of its own under ./entries.
import { accountEntries } from "./entries/account";
import { appEntries } from "./entries/app";
import { automationEntries } from "./entries/automation";
import { canvasEntries } from "./entries/canvas";
import { chromeEntries } from "./entries/chrome";
import { cloudEntries } from "./entries/cloud";
import { documentEntries } from "./entries/document";
import { editingEntries } from "./entries/editing";
import { fileFlowEntries } from "./entries/fileFlows";
import { fileMenuEntries } from "./entries/fileMenu";
import { hostEntries } from "./entries/host";
import { inspectorEntries } from "./entries/inspector";
import { libraryEntries } from "./entries/library";
import { mediaEntries } from "./entries/media";
import { projectFileEntries } from "./entries/projectFiles";
import { shellEntries } from "./entries/shell";
import { telemetryEntries } from "./entries/telemetry";

export const translationEntries: ReadonlyArray<readonly [string, string]> = [
  ...shellEntries,
  ...documentEntries,
  ...editingEntries,
  ...hostEntries,
  ...mediaEntries,
  ...canvasEntries,
  ...projectFileEntries,
  ...inspectorEntries,
  ...chromeEntries,
  ...appEntries,
  ...fileFlowEntries,
  ...fileMenuEntries,
  ...libraryEntries,
  ...automationEntries,
  ...cloudEntries,
  ...telemetryEntries,
  ...accountEntries,
];

export const translations: ReadonlyMap<string, string> = new Map(translationEntries);

/** The keys that head composed messages: those ending in "：" or a blank, in dictionary order. */
export const translationPrefixes: readonly string[] = [...translations.keys()].filter(
  (key) => key.endsWith("：") || key.endsWith(" "),
);
