// Steps in the library panel taken twice: first on the reference page in
// Chromium, whose host keeps the node library in memory (`memoryLibrary`),
// then in the desktop window at the same point with the mouse and the
// keyboard. The panel's drawings on the reference page are what the window
// must show after each step (screen-reference.mjs).
import { sleep, xdotool } from "./lib.mjs";
import { WINDOW } from "./desktop.mjs";
import { centre, grown, waitForLook } from "./screen-reference.mjs";

export class LibrarySteps {
  /** `reference` is a ScreenReference whose page runs `memoryLibrary` (screen-reference.mjs); `desktop` the editor's window. */
  constructor(reference, desktop) {
    this.reference = reference;
    this.desktop = desktop;
    this.page = reference.page;
  }

  /** The panel's entry button of a preset or built-in. */
  entry(title) {
    return this.page.locator(".library").getByRole("button", { name: `Node template: ${title}`, exact: true });
  }

  /** The fold button of a folder's section. */
  sectionToggle(path) {
    return this.page.locator(`section[data-library-folder="${path}"] > h3 .library-section-toggle`);
  }

  /** The panel's region, measured on the reference page. */
  async panel() {
    this.region ??= grown(await this.page.locator(".sidebar.library").boundingBox(), 0);
    return this.region;
  }

  async click(locator, { button = "left" } = {}) {
    const at = centre(await locator.boundingBox());
    await this.page.mouse.click(at.x, at.y, { button });
    await xdotool("mousemove", "--window", this.desktop.window, String(at.x), String(at.y));
    await xdotool("click", button === "right" ? "3" : "1");
  }

  /** Double-clicks on both, and waits until the window's region looks different from before. */
  async doubleClick(locator, region, what) {
    const at = centre(await locator.boundingBox());
    await this.page.mouse.dblclick(at.x, at.y);
    await this.desktop.doubleClickChanging(at, region, what);
  }

  /**
   * Types a new name into the panel's create form, on both. On a busy machine
   * the window's first keys can come before its new field has the focus and
   * go nowhere; so the window's form is compared with the reference's showing
   * the name and the name without its first letters, and the name is typed
   * again until the window shows it whole.
   */
  async type(text) {
    const { page, reference, desktop } = this;
    const field = page.locator(".library-group-form input");
    await field.waitFor();
    const look = `form for "${text}"`;
    const region = grown(await page.locator(".library-group-form").boundingBox(), 2);
    for (let lost = text.length; lost >= 0; lost--) {
      await field.fill(text.slice(lost));
      await reference.keep(look, text.slice(lost), region);
    }
    await field.focus();
    for (let attempt = 1; ; attempt++) {
      if (attempt > 1) await desktop.key("ctrl+a");
      await desktop.type(text);
      await desktop.pointerAway();
      const shown = await waitForLook(reference, () => desktop.grab(), look, text, { timeout: 5000 }).catch((error) => {
        if (attempt === 3) throw error;
        return null;
      });
      if (shown) return;
    }
  }

  async enter() {
    await this.page.keyboard.press("Enter");
    await this.desktop.key("Return");
  }

  async drag(from, to) {
    const { page, desktop } = this;
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 12 });
    await page.mouse.up();
    // The web view starts a drag a moment after the pointer has left its threshold; the
    // drag then follows the pointer until the button is released over the target.
    const move = (x, y) => xdotool("mousemove", "--window", desktop.window, String(Math.round(x)), String(Math.round(y)));
    await move(from.x, from.y);
    await xdotool("mousedown", "1");
    for (let step = 1; step <= 4; step += 1) {
      await move(from.x + step * 3, from.y + step * 2);
      await sleep(40);
    }
    await sleep(400);
    for (let step = 1; step <= 16; step += 1) {
      await move(from.x + 12 + ((to.x - from.x - 12) * step) / 16, from.y + 8 + ((to.y - from.y - 8) * step) / 16);
      await sleep(40);
    }
    await move(to.x + 1, to.y);
    await sleep(100);
    await move(to.x, to.y);
    await sleep(300);
    await xdotool("mouseup", "1");
  }

  /** Keeps the reference page's panel as the drawing `label`. */
  async keepPanel(label) {
    await this.page.mouse.move(0, WINDOW.height - 1);
    await this.reference.keep("panel", label, await this.panel());
  }

  /** Keeps the reference page's panel as `label` and waits until the window shows it. */
  async panelShows(label) {
    await this.keepPanel(label);
    await this.desktop.shows("panel", label);
  }

  /** A new preset at the top level through the panel's "New node" button. */
  async createPreset(title) {
    await this.click(this.page.getByRole("button", { name: "New node", exact: true }));
    await this.type(title);
    await this.enter();
    await this.entry(title).waitFor();
  }

  /** Saves one preset through its context menu and waits for the notice on both, then for it to go on both. */
  async save(title) {
    const { page, reference, desktop } = this;
    await this.click(this.entry(title), { button: "right" });
    await page.getByRole("menuitem", { name: "Save" }).waitFor();
    await this.click(page.getByRole("menuitem", { name: "Save" }));
    const toast = page.locator(".toast", { hasText: "Saved 1 presets to the node library" });
    await toast.waitFor();
    await reference.keep("notice", "saved 1", reference.looks.get("notice")?.region ?? grown(await toast.boundingBox(), 3));
    await desktop.shows("notice", "saved 1");
    // The notice goes by itself on both before the next step. Its close
    // button is not pressed: on a busy machine the notice can be gone on
    // one side before the click, which would then land on the canvas.
    await page.locator(".toast").waitFor({ state: "detached" });
    await reference.keep("notice", "none");
    await desktop.shows("notice", "none");
  }

  /** The panel's Refresh button, pressed on both. */
  async refresh() {
    await this.click(this.page.getByRole("button", { name: "Refresh node library" }));
  }

  /** What the reference page's host was asked to write. */
  writes() {
    return this.page.evaluate(() => window.__libraryWrites);
  }
}
