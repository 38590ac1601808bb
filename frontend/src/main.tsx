import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { invokeCommand, isDesktop } from "./host/bridge";
import "./shell/page.css";

function StartPage() {
  const [automation, setAutomation] = useState<string>("");
  useEffect(() => {
    if (!isDesktop) return;
    invokeCommand<boolean>("automation_ready")
      .then((on) => setAutomation(on ? "automation on" : ""))
      .catch((error: unknown) => console.warn("Vellicor automation:", error));
  }, []);
  return (
    <main className="start-page">
      <img src="./vellicor.png" alt="" width={64} height={64} />
      <h1>Vellicor</h1>
      <p>A visual node editor</p>
      {automation && <p className="start-page-note">{automation}</p>}
    </main>
  );
}

document.addEventListener("contextmenu", (event) => event.preventDefault());
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <StartPage />
  </StrictMode>,
);
