// The canvas test build (vellicor_canvas_harness) in its window: its
// automation probes, and the real pointer placed in the page's client pixels.
import { Editor, sandbox, steps, waitForReady, xdotool } from "./lib.mjs";

/** The page's names (a key event's `key`) of xdotool's key names. */
const keyNames = { ctrl: "Control", shift: "Shift" };

export class CanvasHarness {
  /** Starts the build in a fresh sandbox; `open()` waits for its page. */
  constructor(name) {
    this.box = sandbox(name);
    this.editor = Editor.start({ binary: "vellicor_canvas_harness", args: ["--automation", this.box.automation], home: this.box.home });
    this.window = undefined;
    /** Client pixels minus window-relative pixels; the web view fills the window. */
    this.offset = { x: 0, y: 0 };
    this.releases = 0;
  }

  /** Waits for the page, finds its window and where window pixels fall in the page. */
  async open() {
    await waitForReady(this.box.automation);
    await this.step("ready");
    this.window = await this.editor.window();
    // The page's view of a move to a known place (found by its screen position).
    await xdotool("mousemove", "--window", this.window, "30", "590");
    await xdotool("mousemove", "--window", this.window, "40", "600");
    const at = Object.fromEntries((await xdotool("getmouselocation", "--shell")).split("\n").map((line) => line.split("=")));
    const seen = await this.step("await-pointer", { screenX: Number(at.X), screenY: Number(at.Y) });
    this.offset = { x: seen.x - 40, y: seen.y - 600 };
  }

  /** The value of one probe of the page; a failed probe throws. */
  async step(probe, args = {}) {
    const [result] = await steps(this.box.automation, [{ probe, ...args }]);
    if (!result.ok) throw new Error(`${probe}: ${result.error}`);
    return result.value;
  }

  /** xdotool's window-relative coordinates of a client point, in whole pixels. */
  windowPoint(point) {
    return [String(Math.round(point.x) - this.offset.x), String(Math.round(point.y) - this.offset.y)];
  }

  /** Moves the real pointer to a client point (whole pixels) and waits until the page has seen it there. */
  async moveTo(point) {
    await xdotool("mousemove", "--window", this.window, ...this.windowPoint(point));
    return this.step("await-pointer", { x: Math.round(point.x), y: Math.round(point.y) });
  }

  /** Waits until the page has seen `count` more releases of a pointer button; the pointer's place then. */
  async released(count = 1) {
    this.releases += count;
    return this.step("await-pointer", { ups: this.releases });
  }

  /**
   * Clicks the first button at a client point once the page has seen the
   * pointer there, `count` times in a row (2: a double click), with the keys
   * given held (xdotool's names: "ctrl", "shift"); waits until the page has
   * seen the releases. The keys go down, and the page is seen to hold them,
   * before the click: the web view can take a key after a click sent right
   * behind it, as no hand is that quick.
   */
  async click(point, { keys = [], count = 1 } = {}) {
    await this.moveTo(point);
    const held = keys.map((key) => keyNames[key]);
    if (keys.length > 0) {
      await xdotool(...keys.flatMap((key) => ["keydown", key]));
      await this.step("await-keys", { held });
    }
    await xdotool("click", "--repeat", String(count), "--delay", "80", "1");
    const seen = await this.released(count);
    if (keys.length > 0) {
      await xdotool(...keys.flatMap((key) => ["keyup", key]));
      await this.step("await-keys", { held: [] });
    }
    return seen;
  }

  async close() {
    await this.editor.close();
  }
}
