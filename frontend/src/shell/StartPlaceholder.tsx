// Stands where the root component will be mounted: the product's name on an
// empty page. On the desktop it tells the host that the page is up, which
// starts the automation exchange when the host was asked for it.
import { useEffect } from "react";
import { invokeCommand, isDesktop } from "../host/bridge";

export function StartPlaceholder() {
  useEffect(() => {
    if (!isDesktop) return;
    invokeCommand<boolean>("automation_ready").catch((error: unknown) => console.warn("Vellicor automation:", error));
  }, []);
  return (
    <main style={{ display: "grid", placeContent: "center", justifyItems: "center", gap: 6, height: "100%" }}>
      <img src="./vellicor.png" alt="" width={64} height={64} />
      <h1 style={{ margin: "8px 0 0", fontSize: 28 }}>Vellicor</h1>
      <p style={{ color: "var(--muted)" }}>A visual node editor</p>
    </main>
  );
}
