// Set-up shared by the desktop tests that talk to the fake account service:
// the cloud test build (build-cloud, made by scripts/build-cloud-test.sh),
// the fake on the fixed port that build trusts, the account button's place
// on the reference page, and an editor window brought to the front.
import { existsSync } from "node:fs";
import { join } from "node:path";

import { serviceBuildCertificate, startAccountService } from "../fakes/account-service.mjs";
import { Desktop } from "./desktop.mjs";
import { Editor, ROOT, sleep, waitForReady, windowGeometry, xdotool } from "./lib.mjs";

export const CLOUD_BUILD = process.env.VELLICOR_CLOUD_BUILD_DIR ?? join(ROOT, "build-cloud");

/** The `skip` option for a suite that needs the cloud test build. */
export const skipWithoutCloudBuild = existsSync(join(CLOUD_BUILD, "vellicor"))
  ? false
  : "the cloud test build is missing (scripts/build-cloud-test.sh)";

/**
 * The options of a `before` hook that starts the fake on its fixed port: it
 * may wait while other test files hold the port, longer than a test may take.
 */
export const waitingForPort = { timeout: 600_000 };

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
