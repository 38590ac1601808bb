#include "bridge_script.hpp"

namespace vellicor::platform {

// Commands travel as POSTs to ipc://localhost/<name>: a JSON text or raw
// bytes in, a JSON text or raw bytes out (or a project file or a service's
// reply: see kProjectFileReplyType and kServiceReplyType); a failure is a non-2xx answer whose
// body is the failure text, with which the promise rejects unchanged. A body
// of a mebibyte or more is announced first by a POST to <name>?body-length=N
// without a body: the web view hands the host a body only once all of it has
// arrived, so the host refuses an unknown command or a body past the
// command's bound before it is sent.
// A large body that the page makes in pieces may go in parts instead, each as
// soon as it is made (begin(command).send(bytes)): POSTs to
// <name>?part=<upload>&index=<i>, then the last piece to
// <name>?parts=<upload>&count=<n> once every part has been taken, which runs
// the command on the parts joined in order and answers as one invoke does;
// <name>?drop=<upload> gives the upload up. Parts are not announced: the
// host refuses the part with which the parts together pass the command's
// bound, so that at most one part past it crosses.
const char* const kBridgeScript = R"js((() => {
  if (window.top !== window || window.__VELLICOR_HOST__) return;
  const base = "ipc://localhost/";
  const announced = 1 << 20;
  const post = (command, query, body, headers) =>
    fetch(base + encodeURIComponent(command) + query, { method: "POST", body, headers }).then(
      async (response) => {
        if (!response.ok) throw await response.text();
        return response;
      },
      (error) => {
        throw "The host did not answer the command " + command + ": " + String(error);
      },
    );
  // The reply's length as announced, or null when it is not known.
  const announcedLength = (response) => {
    const announced = response.headers.get("Content-Length");
    const length = announced === null ? NaN : Number(announced);
    return response.body && Number.isSafeInteger(length) && length >= 0 ? length : null;
  };
  // Hands each piece of a reply of the announced length to `take` as it
  // arrives; refuses a reply longer or shorter than announced.
  const readPieces = async (command, response, length, take) => {
    const reader = response.body.getReader();
    let filled = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (value.byteLength > length - filled) {
        await reader.cancel().catch(() => {});
        throw "The host's reply to the command " + command + " was longer than announced";
      }
      take(value, filled);
      filled += value.byteLength;
    }
    if (filled !== length) throw "The host's reply to the command " + command + " was cut short";
  };
  // A binary reply's bytes, copied into one buffer of the announced length as
  // they arrive: the web view hands a reply over in pieces of 8 KiB, and
  // joining them all once the last has come (arrayBuffer()) added a sixth to
  // a fifth to the time of a 20 MB picture.
  const replyBytes = async (command, response) => {
    const length = announcedLength(response);
    if (length === null) return response.arrayBuffer();
    const bytes = new Uint8Array(length);
    await readPieces(command, response, length, (piece, at) => bytes.set(piece, at));
    return bytes.buffer;
  };
  // A project file's reply: its other fields as one line of JSON, a line
  // feed, then the file's bytes as they are on disk. The text is decoded
  // exactly, byte-order marks kept, and given as the same object a JSON
  // reply of {contents, path} would be. It is decoded piece by piece as the
  // pieces arrive, while the page would otherwise wait for the next one, so
  // that only the joining of the decoded pieces is left once the last has
  // come; a fault in the text is told only once the whole reply is in, as a
  // reply of the wrong length is told first.
  // Its steps go into the page's performance timeline as the marks "project
  // reply answer" (the host's answer began), "project reply bytes" (all of
  // it arrived) and "project reply text" (decoded), for profilers and the
  // desktop benchmarks.
  // A service's reply comes in the same form, its text given as "body" and
  // unmarked.
  const exactText = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });
  const projectMark = (step) => {
    try {
      performance.mark("project reply " + step);
    } catch {
      // A page without the User Timing API reads its replies all the same.
    }
  };
  const joinBytes = (pieces) => {
    const joined = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.byteLength, 0));
    pieces.reduce((at, piece) => (joined.set(piece, at), at + piece.byteLength), 0);
    return joined;
  };
  const textReply = async (command, response, key, mark) => {
    mark("answer");
    const length = announcedLength(response);
    const head = [];
    let fields = null;
    const text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });
    const parts = [];
    let fault = null;
    const take = (piece) => {
      if (fault) return;
      let rest = piece;
      if (!fields) {
        const newline = piece.indexOf(10);
        head.push(newline < 0 ? piece : piece.subarray(0, newline));
        if (newline < 0) return;
        fields = joinBytes(head);
        rest = piece.subarray(newline + 1);
      }
      try {
        parts.push(text.decode(rest, { stream: true }));
      } catch (error) {
        fault = error;
      }
    };
    if (length === null) take(new Uint8Array(await response.arrayBuffer()));
    else await readPieces(command, response, length, take);
    mark("bytes");
    if (!fields) throw "The host's reply to the command " + command + " has no line of fields";
    let reply;
    try {
      if (fault) throw fault;
      parts.push(text.decode());
      reply = { [key]: parts.join("") };
      Object.assign(reply, JSON.parse(exactText.decode(fields)));
    } catch (error) {
      throw "The host's reply to the command " + command + " could not be read: " + String(error);
    }
    mark("text");
    return reply;
  };
  const answer = async (command, response) => {
    const type = response.headers.get("Content-Type") || "";
    if (type.startsWith("application/octet-stream")) return replyBytes(command, response);
    if (type.startsWith("application/vnd.vellicor.project-file"))
      return textReply(command, response, "contents", projectMark);
    if (type.startsWith("application/vnd.vellicor.service-reply")) return textReply(command, response, "body", () => {});
    return JSON.parse(await response.text());
  };
  // A body of bytes sent in parts as the page makes them: each part goes out
  // at once, and the last piece, sent once every part has been taken, runs
  // the command on all of them.
  const octets = { "Content-Type": "application/octet-stream" };
  let uploads = 0;
  const begin = (command) => {
    const upload = Date.now().toString(36) + "-" + (++uploads).toString(36) + "-" + Math.random().toString(36).slice(2, 10);
    const sent = [];
    let failure = null;
    let ended = false;
    const checkOpen = () => {
      if (ended) throw "The body of the command " + command + " was already sent";
    };
    const giveUp = () => post(command, "?drop=" + upload, undefined, {}).catch(() => {});
    return Object.freeze({
      send(part) {
        checkOpen();
        const query = "?part=" + upload + "&index=" + sent.length;
        sent.push(post(command, query, part, octets).then(() => {}, (error) => { failure ??= error; }));
      },
      async finish(last) {
        checkOpen();
        ended = true;
        await Promise.all(sent);
        if (failure !== null) {
          giveUp();
          throw failure;
        }
        return answer(command, await post(command, "?parts=" + upload + "&count=" + sent.length, last, octets));
      },
      drop() {
        if (ended) return;
        ended = true;
        Promise.all(sent).then(giveUp);
      },
    });
  };
  const invoke = (command, args) => {
    const binary = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    let body;
    try {
      body = binary ? args : JSON.stringify(args === undefined ? {} : args);
    } catch (error) {
      return Promise.reject(String(error));
    }
    const headers = { "Content-Type": binary ? "application/octet-stream" : "text/plain;charset=UTF-8" };
    let checked = Promise.resolve();
    // A text takes at least as many UTF-8 bytes as it has UTF-16 units.
    if ((binary ? body.byteLength : body.length) >= announced) {
      if (!binary) body = new TextEncoder().encode(body);
      checked = post(command, "?body-length=" + body.byteLength, undefined, {});
    }
    return checked.then(() => post(command, "", body, headers)).then((response) => answer(command, response));
  };
  Object.defineProperty(window, "__VELLICOR_HOST__", {
    value: Object.freeze({ invoke, begin, windowLabel: "main" }),
  });
  Object.defineProperty(window, "__VELLICOR_DESKTOP__", { value: true });
})();
)js";

}  // namespace vellicor::platform
