// The fake account service under the compiled-in account host's name, and
// Chromium launched to send that host to the fake and trust the fake's own
// certificate only.
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { startAccountService } from "../fakes/account-service.mjs";
import { launch, ROOT } from "./lib.mjs";

const { accountServiceBase } = JSON.parse(readFileSync(join(ROOT, "config/service_origins.json"), "utf8"));

/** The host the page's account client talks to. */
export const accountHost = new URL(accountServiceBase).host;

/** The fake account service, answering for the account host. */
export function startAccountFake() {
  return startAccountService({ hosts: [accountHost] });
}

/** Chromium that sends the account host to `service` and trusts only its certificate. */
export function launchForAccountFake(service) {
  return launch({ args: [`--host-rules=MAP ${accountHost} 127.0.0.1:${service.port}`, `--ignore-certificate-errors-spki-list=${service.pin}`] });
}
