// Set-up shared by the desktop tests that talk to the fake account service:
// the cloud test build (build-cloud, made by scripts/build-cloud-test.sh),
// the fake on the fixed port that build trusts, the account button's place
// on the reference page, an editor window brought to the front, and the steps
// of signing in and of saving and opening cloud projects.
import { existsSync } from "node:fs";
import { join } from "node:path";

import { serviceBuildCertificate, startAccountService } from "../fakes/account-service.mjs";
import { Desktop } from "./desktop.mjs";
import { standingStill } from "./editor-window.mjs";
import { Editor, ROOT, sleep, waitFor, waitForReady, windowGeometry, xdotool } from "./lib.mjs";

export const CLOUD_BUILD = process.env.VELLICOR_CLOUD_BUILD_DIR ?? join(ROOT, "build-cloud");

/** The `skip` option for a suite that needs the cloud test build. */
export const skipWithoutCloudBuild = existsSync(join(CLOUD_BUILD, "vellicor"))
  ? false
  : "the cloud test build is missing (scripts/build-cloud-test.sh)";

/** The fake account service where the cloud test build looks for it, serving the certificate that build trusts; `options` as for startAccountService. */
export function startCloudService(options = {}) {
  return startAccountService({ ...options, hosts: ["localhost"], port: 47613, certificate: serviceBuildCertificate(CLOUD_BUILD) });
}

/** Notes the middle of the account button on the reference page as `reference.places.accountButton`. */
export async function placeAccountButton(reference) {
  const button = await reference.page.locator(".cloud-account-button").boundingBox();
  reference.places.accountButton = { x: Math.round(button.x + button.width / 2), y: Math.round(button.y + button.height / 2) };
}

/** The cloud test build's editor in the sandbox, with automation on. */
export function startCloudEditor(box) {
  return Editor.start({ args: ["--automation", box.automation], home: box.home, dir: CLOUD_BUILD });
}

/** Once the editor is ready: its window, focused, with a place outside it to click. */
export async function focusedDesktop(editor, box, reference, prefix) {
  await waitForReady(box.automation);
  const desktop = new Desktop(editor, await editor.window(), { reference, prefix });
  const place = await windowGeometry(desktop.window);
  desktop.outside = place.x > 0 || place.y > 0 ? { x: 0, y: 0 } : { x: place.width + 20, y: place.height + 20 };
  await sleep(800);
  await xdotool("windowactivate", "--sync", desktop.window).catch(() => {});
  await xdotool("windowfocus", "--sync", desktop.window);
  return desktop;
}

/** The service's recorded requests of one method whose path matches the pattern. */
export function requestsOf(service, method, pattern) {
  return service.requests.filter((request) => request.method === method && pattern.test(request.path));
}

/**
 * Signs in through the account button as a person does, and waits until the
 * service has answered the sign-in and the editor has read the account's
 * cloud library. On a starved machine a typed letter can go astray; when the
 * service got other credentials than were typed, the page shows the refusal
 * with the focus in the emptied password field, and both fields are typed
 * again (three tries in all).
 */
export async function signIn(desktop, service, { username, password }) {
  const logins = requestsOf(service, "POST", /^\/api\/login$/).length;
  const reads = requestsOf(service, "GET", /^\/api\/library\/saved$/).length;
  await desktop.click(desktop.reference.places.accountButton);
  await sleep(500);
  for (let attempt = 1; ; attempt += 1) {
    if (attempt > 1) await desktop.key("shift+Tab", "ctrl+a");
    await desktop.type(username);
    await desktop.key("Tab");
    await desktop.type(password);
    await desktop.key("Return");
    const sent = await waitFor(() => requestsOf(service, "POST", /^\/api\/login$/)[logins + attempt - 1], { what: "the sign-in request" });
    const got = JSON.parse(sent.body);
    if ((got.username === username && got.password === password) || attempt === 3) break;
    console.error(`the sign-in got ${JSON.stringify(got)} for ${JSON.stringify({ username, password })}; typed again`);
    await sleep(1000);
    await standingStill(desktop.window);
  }
  await waitFor(() => requestsOf(service, "GET", /^\/api\/library\/saved$/).length > reads, { what: "the cloud library read" });
  await sleep(500);
}

/** Saves the open project as a new cloud project through the storage choice of Save as; returns the service's record. */
export async function saveAsCloudProject(desktop, service, name) {
  await desktop.key("ctrl+shift+s");
  await sleep(700);
  await desktop.key("Tab", "Return");
  await sleep(700);
  await desktop.key("ctrl+a");
  await desktop.type(name);
  await desktop.key("Return");
  return waitFor(() => [...service.projects.values()].find((project) => project.name === name), { what: "the cloud project" });
}

/** File, Recent projects, the first entry: a cloud project, opened under the current session; waits for its fetch. */
export async function openFirstRecentCloudProject(desktop, service, id) {
  await desktop.openFileMenu();
  await desktop.key("Down", "Down", "Right");
  await sleep(500);
  await desktop.key("Return");
  await waitFor(() => requestsOf(service, "GET", new RegExp(`^/api/projects/${id}$`)).length > 0, { what: "the project fetched" });
}
