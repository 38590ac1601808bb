// What "app.start" tells about the environment, read from the user-agent text.

export interface Environment {
  os: string;
  runtime: string;
  runtime_version: string;
  os_version: string;
}

function osOf(agent: string): string {
  if (agent.includes("Android")) return "android";
  if (agent.includes("iPhone") || agent.includes("iPad")) return "ios";
  if (agent.includes("Windows")) return "windows";
  if (agent.includes("Mac")) return "macos";
  if (agent.includes("Linux")) return "linux";
  return "unknown";
}

function runtimeOf(agent: string, desktop: boolean): string {
  if (desktop) return "webview";
  if (agent.includes("Edg/")) return "edge";
  if (agent.includes("Firefox/")) return "firefox";
  if (agent.includes("Chrome/")) return "chrome";
  if (agent.includes("Safari/")) return "safari";
  return "other";
}

/** The environment of a page with this user agent, inside the desktop application or not. */
export function describeEnvironment(agent: string, desktop: boolean): Environment {
  const runtimeVersion = /(?:Edg|Firefox|Chrome|Version)\/([\d.]*)/.exec(agent);
  const osVersion = /(?:Windows NT |Android |Mac OS X |OS )([\d._]*)/.exec(agent);
  return {
    os: osOf(agent),
    runtime: runtimeOf(agent, desktop),
    runtime_version: runtimeVersion ? runtimeVersion[1] : "0",
    os_version: osVersion ? osVersion[1].replaceAll("_", ".") : "0",
  };
}
