// Test page of the page layout: the editor's grid with the real header
// pieces, tab strip, status bar and notice, and stand-ins for the library,
// canvas and inspector. The query picks the state:
//   drawer=library|inspector  an open drawer (with its backdrop)
//   focus=1                   full screen (focus mode)
//   inspector=0               the inspector column hidden
//   canvas=0                  no canvas open
//   inert=1                   the editor under the account page
//   toast=info|error          a notice
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import { Cloud, Menu } from "lucide-react";
import { locationKey } from "../../src/document";
import { IconButton } from "../../src/canvas/widgets";
import { Brand, DrawerBackdrop, EmptyStage, LanguageSwitch, ProjectField, ToastNotice } from "../../src/shell/chrome";
import { translate, useLanguage } from "../../src/shell/i18n";
import { StatusBar } from "../../src/shell/StatusBar";
import { CanvasTabStrip, type CanvasTab } from "../../src/shell/tabs";
import "../../src/shell/styles";
import "./harness.css";
import { canvasTab, mainTab, nestedTab, sampleGraph } from "./fixtures";

const query = new URLSearchParams(location.search);
const drawer = query.get("drawer");
const focus = query.get("focus") === "1";
const showInspector = query.get("inspector") !== "0";
const hasCanvas = query.get("canvas") !== "0";
const inert = query.get("inert") === "1";
const toastKind = query.get("toast");

const tabs: CanvasTab[] = [mainTab, canvasTab("canvas-2", "Canvas 2"), nestedTab(undefined, ["packed-1"], "Packed node")];
const graph = sampleGraph();

function Layout() {
  useLanguage();
  const [name, setName] = useState("Order pipeline");
  const [active, setActive] = useState(locationKey(mainTab.location));
  const compact = matchMedia("(max-width: 980px), (pointer: coarse)").matches;
  const inspectorColumn = !compact && showInspector;
  const inspectorDrawer = drawer === "inspector";
  let workspace = "workspace";
  if (!hasCanvas) workspace += " workspace-no-canvas";
  else if (!inspectorColumn) workspace += " workspace-no-inspector";
  if (focus && compact && inspectorDrawer) workspace += " workspace-fullscreen-inspector";
  const selected = graph.nodes.filter((node) => node.selected);

  return (
    <div className={focus ? "editor editor-focus" : "editor"} inert={inert}>
      <header className="app-header">
        <Brand />
        <ProjectField name={name} onNameChange={setName} dirty fileState="已打开" />
        <div className="file-actions">
          <IconButton icon={Menu} label="File menu" />
          <LanguageSwitch />
          <button type="button" className="cloud-account-button" aria-label="Sign in to cloud">
            <Cloud size={16} aria-hidden="true" />
            <span>Sign in</span>
          </button>
        </div>
      </header>
      <main className={workspace}>
        {hasCanvas && (
          <aside className={drawer === "library" ? "sidebar library drawer-open" : "sidebar library"} aria-label="Library">
            <div className="stand-in">
              <h2>Library</h2>
              <span>Stand-in for the library panel</span>
            </div>
          </aside>
        )}
        <div className="canvas-area">
          <CanvasTabStrip
            tabs={tabs}
            closedTabs={[]}
            activeKey={hasCanvas ? active : null}
            fullscreen={focus}
            contextMenuOpen={false}
            onSelect={(location) => setActive(locationKey(location))}
            onClose={() => undefined}
            onReopen={() => undefined}
            onCreate={() => undefined}
            onRename={() => undefined}
            onContextMenu={(_, event) => event.preventDefault()}
          />
          {hasCanvas ? (
            <section className="stage tool-pointer" aria-label="Canvas stand-in">
              <div className="stand-in-card" style={{ left: 40, top: 60 }} />
              <div className="stand-in-card" style={{ left: 320, top: 150 }} />
            </section>
          ) : (
            <EmptyStage hasProject />
          )}
        </div>
        {hasCanvas && (inspectorColumn || inspectorDrawer) && (
          <aside className={inspectorDrawer ? "sidebar inspector drawer-open" : "sidebar inspector"} aria-label={translate("属性面板")}>
            <div className="stand-in">
              <h2>{translate("属性")}</h2>
              <span>{translate("在画布上选择节点、分组或连线。")}</span>
            </div>
          </aside>
        )}
        {drawer && <DrawerBackdrop onClose={() => undefined} />}
      </main>
      {hasCanvas && <StatusBar graph={graph} selected={selected} selectedEdges={[]} />}
      {toastKind && (
        <ToastNotice
          toast={toastKind === "error" ? { message: "无法读取项目：No such file or directory (os error 2)", error: true } : { message: "已保存" }}
          onDismiss={() => undefined}
        />
      )}
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Layout />
  </StrictMode>,
);
