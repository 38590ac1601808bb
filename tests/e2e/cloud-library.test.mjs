// The account's cloud library in the real desktop editor, against the fake
// account service over HTTPS (the cloud test build, as in cloud.test.mjs):
// while a cloud project is open the library panel saves presets to the
// service, Refresh brings in what another device saved there, the local
// copy in the library home follows the service, and the presets are listed
// again after a restart. The panel's steps are taken first on the reference
// page, whose host keeps its library in memory (library-steps.mjs); the
// window must then show the same drawing of the panel.
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { existsSync, readFileSync, rmSync } from "node:fs";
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
import { WINDOW } from "./desktop.mjs";
import { chooseLanguage, sandbox, sleep, waitFor } from "./lib.mjs";
import { LibrarySteps } from "./library-steps.mjs";
import { grown, memoryLibrary, ScreenReference } from "./screen-reference.mjs";

const ORIGIN = "https://localhost:47613";
const account = { username: "grace", password: "shelf-secret-4410" };

describe("the cloud library on the desktop", { skip: skipWithoutCloudBuild }, () => {
  let service;
  let reference;
  let box;
  let editor;

  before(async () => {
    service = await startCloudService();
    reference = await ScreenReference.open(WINDOW);
    await reference.page.evaluate(memoryLibrary);
    await placeAccountButton(reference);
    box = sandbox("cloud-library");
  });

  after(async () => {
    if (editor) await editor.kill();
    await reference?.close();
    await service?.close();
  });

  async function startEditor() {
    editor = startCloudEditor(box);
    return focusedDesktop(editor, box, reference, "cloud-library");
  }

  /**
   * Drawings of the panel of a project just opened that holds both presets,
   * nothing selected: with a library that holds them as they are, and with
   * one that does not (both marked unsaved); and of the place of each
   * preset's mark alone, where the small mark weighs enough to tell. Drawn
   * on a fresh page whose library the Refresh button reads.
   */
  async function keepOpenedPanels(files) {
    const page = await ScreenReference.newPage(reference.browser, reference.server, WINDOW);
    try {
      await page.evaluate(memoryLibrary);
      await page.getByRole("button", { name: "File menu" }).click();
      await page.getByRole("menuitem", { name: /^New/ }).click();
      await page.locator(".project-state").waitFor();
      const titles = ["Desk step", "Shared step"];
      const entry = (title) => page.locator(".library").getByRole("button", { name: `Node template: ${title}`, exact: true });
      const marks = page.locator(".library .library-unsaved-mark");
      /** The page's library holds just these files; Refresh reads it. */
      const refreshWith = async (held) => {
        await page.evaluate((held) => {
          window.__libraryFiles.clear();
          window.__libraryFolders.clear();
          for (const file of held) {
            const folder = file.path.split("/").slice(0, -1).join("/");
            if (folder !== "") window.__libraryFolders.add(folder);
            window.__libraryFiles.set(file.path, file.contents);
          }
        }, held);
        await page.getByRole("button", { name: "Refresh node library" }).click();
      };
      // Refresh brings both into the project; once the library is empty they are marked.
      await refreshWith(files);
      await entry("Shared step").waitFor();
      await refreshWith([]);
      // Marked: both presets and the folder that holds one of them.
      await marks.nth(2).waitFor();
      await reference.keep("panel", "opened, both unsaved", undefined, page);
      for (const title of titles) {
        await reference.keep(`${title} mark`, "unsaved", grown(await entry(title).locator(".library-unsaved-mark").boundingBox(), 3), page);
      }
      await refreshWith(files);
      await marks.first().waitFor({ state: "detached" });
      await reference.keep("panel", "opened, both saved", undefined, page);
      for (const title of titles) await reference.keep(`${title} mark`, "saved", undefined, page);
    } finally {
      await page.context().close();
    }
  }

  test("a preset saved from the panel reaches the service, another device's preset shows after Refresh, the local copy follows, and both stay listed after a restart", async () => {
    const user = service.addUser(account);
    const key = createHash("sha256").update(`${ORIGIN}\n${user.id}`).digest("hex");
    const copyFile = join(box.home, ".vellicor", "cloud-libraries", `${key}.json`);
    /** Waits until the local copy holds exactly what the service holds now. */
    const copyMatchesService = (what) =>
      waitFor(() => existsSync(copyFile) && readFileSync(copyFile, "utf8") === JSON.stringify(service.libraries.get(user.id)), { what });

    let desktop = await startEditor();
    const steps = new LibrarySteps(reference, desktop);
    try {
      await signIn(desktop, service, account);
      await desktop.openFileMenu();
      await desktop.key("Return");
      await sleep(700);
      const project = await saveAsCloudProject(desktop, service, "Shelf plan");
      await steps.panelShows("new project");

      // A new preset, saved from its menu: one write of the whole library, at the revision read.
      await steps.createPreset("Desk step");
      await steps.panelShows("desk step unsaved");
      const writesBefore = requestsOf(service, "PUT", /^\/api\/library\/saved$/).length;
      await steps.save("Desk step");
      await steps.panelShows("desk step saved");
      const puts = requestsOf(service, "PUT", /^\/api\/library\/saved$/).slice(writesBefore);
      assert.equal(puts.length, 1);
      assert.equal(JSON.parse(puts[0].body).revision, 0);
      const library = service.libraries.get(user.id);
      assert.equal(library.revision, 1);
      assert.deepEqual(library.folders, []);
      assert.equal(library.files.length, 1);
      const [desk] = library.files;
      const id = JSON.parse(desk.contents).id;
      assert.match(id, /^template-[0-9a-f]{32}$/);
      assert.equal(desk.path, `${id}.json`);
      // The same text the reference page wrote for its own preset, under this preset's id.
      const [written] = (await steps.writes()).filter((request) => request.action === "write");
      assert.equal(desk.contents, written.contents.replace(JSON.stringify(JSON.parse(written.contents).id), JSON.stringify(id)));
      await copyMatchesService("the local copy after the save");

      // Another device saves a preset in a folder; Refresh brings it in beside the first.
      const sharedId = `template-${randomBytes(16).toString("hex")}`;
      const shared = {
        path: `Team/${sharedId}.json`,
        contents: JSON.stringify({ ...JSON.parse(desk.contents), id: sharedId, title: "Shared step" }, null, 2) + "\n",
      };
      service.libraries.set(user.id, {
        revision: library.revision + 1,
        folders: [...library.folders, "Team"],
        files: [...library.files, shared],
      });
      await reference.page.evaluate((file) => {
        window.__libraryFolders.add("Team");
        window.__libraryFiles.set(file.path, file.contents);
      }, shared);
      const readsBefore = requestsOf(service, "GET", /^\/api\/library\/saved$/).length;
      await steps.refresh();
      await steps.entry("Shared step").waitFor();
      await steps.panelShows("both saved");
      assert.ok(requestsOf(service, "GET", /^\/api\/library\/saved$/).length > readsBefore);
      await copyMatchesService("the local copy after the refresh");
      assert.deepEqual(JSON.parse(readFileSync(copyFile, "utf8")).files, [desk, shared]);
      await desktop.shoot("01-panel-en");
      await chooseLanguage(desktop.window, "Down");
      await desktop.shoot("02-panel-zh");
      await chooseLanguage(desktop.window, "Up");
      await desktop.shows("panel", "both saved");

      // The project keeps both presets; the editor starts again without the local copy.
      await desktop.key("ctrl+s");
      await waitFor(() => project.revision === 2, { what: "the project's second revision" });
      assert.deepEqual(project.document.templates.map((template) => template.title).sort(), ["Desk step", "Shared step"]);
      await desktop.close();
      rmSync(copyFile);

      await keepOpenedPanels([desk, shared]);
      desktop = await startEditor();
      await signIn(desktop, service, account);
      await copyMatchesService("the local copy written again at the sign-in");
      await openFirstRecentCloudProject(desktop, service, project.id);
      // Both listed, neither marked unsaved: the cloud library holds them as the project does.
      await desktop.showsAll({ panel: "opened, both saved", "Desk step mark": "saved", "Shared step mark": "saved" });
      await desktop.shoot("03-panel-after-restart");
      await desktop.close();
      editor = undefined;
    } catch (error) {
      await desktop.shoot("failure").catch(() => {});
      throw error;
    }
  });
});
