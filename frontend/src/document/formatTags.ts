// The front end's view of the shared format description, read from the one
// file that the host compiles in as well.
import fileFormats from "../../../config/file_formats.json";

export interface FormatTags {
  readonly projectFormat: { readonly format: string; readonly version: number };
  readonly nodeFormat: {
    readonly format: string;
    readonly version: number;
    readonly legacyVersion: number;
    readonly kinds: Readonly<Record<string, boolean>>;
  };
}

export const formatTags: FormatTags = {
  projectFormat: { format: fileFormats.project.format, version: fileFormats.project.version },
  nodeFormat: {
    format: fileFormats.node.format,
    version: fileFormats.node.version,
    legacyVersion: fileFormats.node.legacyVersion,
    kinds: fileFormats.node.kinds,
  },
};
