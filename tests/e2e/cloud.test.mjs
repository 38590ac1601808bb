// Cloud projects in the real desktop editor, against the fake account
// service over HTTPS. This needs the cloud test build (build-cloud, made by
// scripts/build-cloud-test.sh): its origins point at 127.0.0.1 and localhost
// on fixed ports, and it trusts only the certificate made in its folder,
// which the fake serves. The release build never
// talks to the fake. Driven with the mouse and the keyboard as a person
// would; what happened is read from the service's state and from the files
// the editor leaves in its home.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  focusedDesktop,
  openFirstRecentCloudProject,
  placeAccountButton,
  requestsOf,
  saveAsCloudProject,
  signIn,
  skipWithoutCloudBuild,
  startCloudEditor,
  startCloudService,
} from "./cloud-desktop.mjs";
import { sandbox, sleep, waitFor } from "./lib.mjs";
import { ScreenReference } from "./screen-reference.mjs";

const ORIGIN = "https://localhost:47613";
const password = "desk-secret-9931";

/** Every file under the folder, with its bytes. */
function filesUnder(folder) {
  const found = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.isFile() && statSync(path).size < 64 * 1024 * 1024) found.push({ path, bytes: readFileSync(path) });
    }
  };
  walk(folder);
  return found;
}

describe("cloud projects on the desktop", { skip: skipWithoutCloudBuild }, () => {
  let service;
  let reference;
  let box;
  let editor;

  before(async () => {
    service = await startCloudService();
    reference = await ScreenReference.open({ width: 1440, height: 900 });
    await reference.keepNames(["", "Desk plan", "Desk plan 2"]);
    await placeAccountButton(reference);
    box = sandbox("cloud");
  });

  after(async () => {
    if (editor) await editor.kill();
    await reference?.close();
    await service?.close();
  });

  async function startEditor() {
    editor = startCloudEditor(box);
    return focusedDesktop(editor, box, reference, "cloud");
  }

  test("sign in, save as a cloud project, reopen it after a restart, save a new revision, sign out", async () => {
    const user = service.addUser({ username: "ada", password });
    service.libraries.set(user.id, {
      revision: 3,
      folders: ["Team"],
      files: [{ path: "Team/shared.json", contents: JSON.stringify({ format: "vellicor-node", version: 1, id: "shared-1", title: "Shared step", kind: "io", inputs: [], outputs: [] }) }],
    });

    let desktop = await startEditor();
    await signIn(desktop, service, { username: "ada", password });

    // The local copy of the cloud library, named after the origin and the user.
    const key = createHash("sha256").update(`${ORIGIN}\n${user.id}`).digest("hex");
    const copy = await waitFor(() => filesUnder(box.home).find((file) => file.path.endsWith(join("cloud-libraries", `${key}.json`))), {
      what: "the local copy of the cloud library",
    });
    const text = copy.bytes.toString("utf8");
    assert.deepEqual(Object.keys(JSON.parse(text)), ["revision", "folders", "files"]);
    assert.deepEqual(JSON.parse(text), service.libraries.get(user.id));

    // A new project, saved as a cloud project through the storage choice.
    await desktop.openFileMenu();
    await desktop.key("Return");
    await sleep(700);
    const saved = await saveAsCloudProject(desktop, service, "Desk plan");
    assert.equal(saved.revision, 1);
    await sleep(500);
    await desktop.close();

    // Started again: signed out, the cloud entry shows once signed in; open it, edit, save.
    desktop = await startEditor();
    await signIn(desktop, service, { username: "ada", password });
    await openFirstRecentCloudProject(desktop, service, saved.id);
    // The name field holds the opened project's name before it is renamed.
    await desktop.shows("name", "Desk plan");
    await desktop.rename("Desk plan 2");
    await sleep(300);
    await desktop.key("ctrl+s");
    await waitFor(() => saved.revision === 2, { what: "the second revision" });
    assert.equal(saved.name, "Desk plan 2");

    // Signing out.
    const tokens = [...new Set(service.requests.map((request) => /^Bearer (.+)$/.exec(request.authorization ?? "")?.[1]).filter(Boolean))];
    await desktop.click(reference.places.accountButton);
    await sleep(400);
    await desktop.key("Down", "Down", "Return");
    // Leaving an open cloud project is confirmed first; Cancel has the focus.
    await sleep(500);
    await desktop.key("Tab", "Return");
    await waitFor(() => requestsOf(service, "DELETE", /^\/api\/session$/).length > 0, { what: "the sign-out request" });
    await sleep(500);
    await desktop.close();
    editor = undefined;

    // Nothing the editor left in its home holds a token or the password.
    assert.ok(tokens.length >= 2);
    for (const file of filesUnder(box.dir)) {
      for (const secret of [...tokens, password]) {
        assert.equal(file.bytes.includes(Buffer.from(secret)), false, `${file.path} holds a secret`);
      }
    }
  });
});
