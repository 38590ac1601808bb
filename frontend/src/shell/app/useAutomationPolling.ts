// Polls the automation folder while the root component is mounted, on the
// desktop only; each request goes to whatever handler the latest render put in.
import { useEffect } from "react";
import { startAutomationPolling, type AutomationHandler } from "../../automation";
import { isDesktop } from "../../host/bridge";

export function useAutomationPolling(slot: { current: AutomationHandler }): void {
  useEffect(() => (isDesktop ? startAutomationPolling((plan) => slot.current(plan)) : undefined), [slot]);
}
