#include "bridge_script.hpp"

namespace vellicor::platform {

// Commands travel as POSTs to ipc://localhost/<name>: a JSON text or raw
// bytes in, a JSON text or raw bytes out; a failure is a non-2xx answer whose
// body is the failure text, with which the promise rejects unchanged.
const char* const kBridgeScript = R"js((() => {
  if (window.top !== window || window.__VELLICOR_HOST__) return;
  const base = "ipc://localhost/";
  const invoke = (command, args) => {
    const binary = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    let body;
    try {
      body = binary ? args : JSON.stringify(args === undefined ? {} : args);
    } catch (error) {
      return Promise.reject(String(error));
    }
    const headers = { "Content-Type": binary ? "application/octet-stream" : "text/plain;charset=UTF-8" };
    return fetch(base + encodeURIComponent(command), { method: "POST", body, headers }).then(
      async (response) => {
        if (!response.ok) throw await response.text();
        const type = response.headers.get("Content-Type") || "";
        if (type.startsWith("application/octet-stream")) return response.arrayBuffer();
        return JSON.parse(await response.text());
      },
      (error) => {
        throw "The host did not answer the command " + command + ": " + String(error);
      },
    );
  };
  Object.defineProperty(window, "__VELLICOR_HOST__", {
    value: Object.freeze({ invoke, windowLabel: "main" }),
  });
  Object.defineProperty(window, "__VELLICOR_DESKTOP__", { value: true });
})();
)js";

}  // namespace vellicor::platform
