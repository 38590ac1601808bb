// Switching full screen: the window command on the desktop, the Fullscreen
// API in a browser.
import { hostBridge, invokeCommand, isDesktop } from "../../host/bridge";

export const fullScreenFailedMessage = "无法切换全屏。";

/** Switches the window; rejects with the reason when it cannot. */
export async function switchWindowFullScreen(on: boolean): Promise<void> {
  if (isDesktop) {
    await invokeCommand("plugin:window|set_fullscreen", { label: hostBridge()?.windowLabel ?? "main", value: on });
    return;
  }
  if (on) {
    if (!document.fullscreenElement) await document.documentElement.requestFullscreen();
  } else if (document.fullscreenElement) {
    await document.exitFullscreen();
  }
}
