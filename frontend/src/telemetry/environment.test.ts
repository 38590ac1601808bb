import { describe, expect, it } from "vitest";
import { describeEnvironment } from "./environment";

describe("describeEnvironment", () => {
  const cases: [string, string, boolean, Record<string, string>][] = [
    [
      "the desktop web view on Linux",
      "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15",
      true,
      { os: "linux", runtime: "webview", runtime_version: "17.0", os_version: "0" },
    ],
    [
      "a desktop web view on Windows 10",
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0",
      true,
      { os: "windows", runtime: "webview", runtime_version: "120.0.0.0", os_version: "10.0" },
    ],
    [
      "Edge in a browser: the leftmost runtime token gives the version",
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/121.1",
      false,
      { os: "windows", runtime: "edge", runtime_version: "120.0.0.0", os_version: "10.0" },
    ],
    [
      "Safari on an iPhone",
      "Mozilla/5.0 (iPhone; CPU iPhone OS 17_2_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Mobile/15E148 Safari/604.1",
      false,
      { os: "ios", runtime: "safari", runtime_version: "17.2", os_version: "17.2.1" },
    ],
    [
      "Firefox on a Mac",
      "Mozilla/5.0 (Macintosh; Intel Mac OS X 14.2; rv:121.0) Gecko/20100101 Firefox/121.0",
      false,
      { os: "macos", runtime: "firefox", runtime_version: "121.0", os_version: "14.2" },
    ],
    ["an unknown agent", "curl/8.0", false, { os: "unknown", runtime: "other", runtime_version: "0", os_version: "0" }],
  ];
  it.each(cases)("%s", (_name, agent, desktop, expected) => {
    expect(describeEnvironment(agent, desktop)).toEqual(expected);
  });
});
