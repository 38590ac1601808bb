// Test page of the account page with the real account client: it signs in
// with the query's user and password (the test points the compiled-in
// account host at a local fake service) and shows the page for that session.
// Query: lang, user, password. Session changes are logged in window.pageEvents.
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import { ManagementPage } from "../src/cloud/account";
import { signIn } from "../src/cloud/accountClient";
import type { CloudSession } from "../src/cloud/schemas";
import { setLanguage, translateMessage } from "../src/shell/i18n";
import "../src/canvas/widgets/widgets.css";
import "../src/shell/app.css";

declare global {
  interface Window {
    pageEvents: unknown[];
  }
}

const params = new URLSearchParams(location.search);
const language = params.get("lang");
if (language === "zh-CN" || language === "en") setLanguage(language);
window.pageEvents = [];
const root = createRoot(document.getElementById("root")!);

function Page({ start }: { start: CloudSession }) {
  const [session, setSession] = useState(start);
  return (
    <ManagementPage
      session={session}
      startWithPassword={false}
      dirtyCloudProject={false}
      onBack={() => window.pageEvents.push({ type: "back" })}
      onSessionRenewed={async (renewed) => {
        window.pageEvents.push({ type: "renewed" });
        setSession(renewed);
      }}
      onAccountChange={(user, passwordChanged) => window.pageEvents.push({ type: "account", username: user.username, passwordChanged })}
    />
  );
}

signIn(params.get("user") ?? "", params.get("password") ?? "").then(
  ({ firstLogin: _firstLogin, ...session }) =>
    root.render(
      <StrictMode>
        <Page start={session} />
      </StrictMode>,
    ),
  (error: unknown) => root.render(<p role="alert">{translateMessage(error instanceof Error ? error.message : String(error))}</p>),
);
