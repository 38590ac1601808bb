// The desktop host's reply for an opened project file. The host sends the
// reply's other fields as one line of compact JSON, a line feed, then the
// file's bytes as they are on disk (already checked as UTF-8 and a project),
// so the text is neither escaped by the host nor parsed as a JSON string here.
import type { ProjectFileReply } from "./projectFiles";

// The text is kept exactly as read: a byte-order mark stays, and bytes that
// are not UTF-8 are refused rather than replaced.
const decoder = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });

const LINE_FEED = 0x0a;

function bytesOf(reply: ArrayBuffer | ArrayBufferView): Uint8Array {
  return reply instanceof ArrayBuffer ? new Uint8Array(reply) : new Uint8Array(reply.buffer, reply.byteOffset, reply.byteLength);
}

/** The opened file of a host reply: its bytes as sent, or the same fields as JSON. */
export function projectFileReplyOf(reply: ProjectFileReply | ArrayBuffer | ArrayBufferView): ProjectFileReply {
  if (!(reply instanceof ArrayBuffer) && !ArrayBuffer.isView(reply)) return reply;
  const bytes = bytesOf(reply);
  const newline = bytes.indexOf(LINE_FEED);
  if (newline < 0) throw new Error("The host's reply for a project file has no line of fields");
  const head: unknown = JSON.parse(decoder.decode(bytes.subarray(0, newline)));
  const path = (head as { path?: unknown } | null)?.path;
  if (typeof path !== "string") throw new Error("The host's reply for a project file names no path");
  return { path, contents: decoder.decode(bytes.subarray(newline + 1)) };
}
