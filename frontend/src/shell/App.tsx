// The root component: owns the open document and every top-level command,
// and lays out the editor around the canvas. Everything below it receives
// data and callbacks and never changes the document itself.
import { useMemo, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from "react";
import { locationKey } from "../document";
import { AddNodeMenu, buildPanelCatalog, emptyCatalog, LibraryPanel, useNodeLibrary } from "../library";
import { desktopTargetPath, initialDocument, readWireArrowPreference } from "../document/files";
import { NodeCanvas } from "../canvas/NodeCanvas";
import { InspectorPanel } from "../canvas/inspector";
import { SearchPanel } from "../canvas/search";
import { Brand, DrawerBackdrop, EmptyStage, LanguageSwitch, OpeningNotice, PasswordAdvice, ProjectField, RenderErrorBoundary, ToastNotice } from "./chrome";
import { DiscardChangesDialog, PresetConflictDialog, StorageChoiceDialog } from "./dialogs";
import { HelpDialog } from "./HelpDialog";
import { TelemetrySettingsDialog } from "../telemetry/TelemetrySettingsDialog";
import { translate, useLanguage } from "./i18n";
import { useCommandKeys, useNudgeAlignKeys } from "./keyboard";
import { AccountMenu, FileMenu } from "./menus";
import { StatusBar } from "./StatusBar";
import { CanvasTabMenu, CanvasTabStrip } from "./tabs";
import { initialAppState, isDirty, isModalOpen } from "./app/appState";
import { notReadyHandler } from "../automation";
import { createAutomationHandler } from "./app/automationBridge";
import { createAppCommands } from "./app/commands";
import type { AppContext, AppRefs } from "./app/context";
import { createDeriver } from "./app/derive";
import { placeholderLibrary } from "./app/placeholderLibrary";
import { CloudProjectsDialog } from "../cloud/CloudProjectsDialog";
import { ManagementPage } from "../cloud/account";
import { ImageContext, type ImageContextValue } from "../media/ImageContext";
import { PngExportDialog } from "../media/PngExportDialog";
import { createStore, useStore } from "./app/store";
import { useAppEffects } from "./app/useAppEffects";
import { useAutomationPolling } from "./app/useAutomationPolling";
import { isCompactLayout, useCompactLayout } from "./app/useCompactLayout";
import { useDraftAutosave, writeDraftNow } from "./app/useDraftAutosave";
import { startPointerGesture, usePointerGestureReset } from "./app/usePointerGesture";
import { useToastTimer } from "./app/useToastTimer";

function createApp() {
  const refs: AppRefs = {
    stage: { current: null },
    searchInput: { current: null },
    fileInput: { current: null },
    accountButton: { current: null },
    canvas: { current: null },
    drag: { current: null },
    gesture: { current: null },
    reveal: { current: null },
    remembered: { current: null },
    fullScreenSwitching: { current: false },
    compact: { current: isCompactLayout() },
    catalog: { current: buildPanelCatalog({ templates: [], libraryGroups: [] }, emptyCatalog) },
    library: { current: placeholderLibrary },
    localLibrary: { current: placeholderLibrary },
    cloudLibrary: { current: placeholderLibrary },
    automation: { current: notReadyHandler },
    start: { current: initialDocument() },
  };
  const start = refs.start.current;
  const store = createStore(initialAppState(start, refs.compact.current, readWireArrowPreference()));
  const context: AppContext = { store, refs, derive: createDeriver() };
  const commands = createAppCommands(context);
  return { start, refs, context, commands, handleAutomationRequest: createAutomationHandler(context, commands), sampleMerged: { current: false } };
}

export function App() {
  useLanguage();
  const compact = useCompactLayout();
  const [app] = useState(createApp);
  const { refs, context, commands } = app;
  const state = useStore(context.store);
  const view = context.derive(state);
  const { tabs, activeGraph, selection } = view;
  const active = tabs.active;
  const project = state.document.project;
  const dirty = isDirty(state);
  const modalOpen = isModalOpen(state);
  refs.compact.current = compact;

  const localLibrary = useNodeLibrary(true);
  // The account's library is the node library's own hook; its plans are stricter than the stand-in's.
  const cloudLibrary = useNodeLibrary(false);
  const activeLibrary = state.cloudProject ? cloudLibrary : localLibrary;
  const { templates, libraryGroups } = project;
  const panelCatalog = useMemo(
    () => buildPanelCatalog({ templates, libraryGroups }, activeLibrary.catalog),
    [templates, libraryGroups, activeLibrary.catalog],
  );
  refs.catalog.current = panelCatalog;
  refs.library.current = activeLibrary;
  refs.localLibrary.current = localLibrary;
  refs.cloudLibrary.current = cloudLibrary;
  // Each render puts in the handler that answers from the latest state.
  refs.automation.current = app.handleAutomationRequest;

  useAppEffects(state, commands, localLibrary, app.sampleMerged);
  useAutomationPolling(refs.automation);
  useDraftAutosave(project, dirty, view.hasProject && state.cloudProject === null, state.opening);
  useToastTimer(state.toast, commands.removeToast);
  usePointerGestureReset(refs.gesture);

  const gestureRunning = () => refs.drag.current !== null || refs.gesture.current !== null;
  useNudgeAlignKeys({
    selectedCount: selection.nodes.length,
    canAlign: selection.canAlign,
    modalOpen,
    gestureRunning,
    updateActiveGraph: commands.updateActiveGraph,
  });
  useCommandKeys({
    hasProject: view.hasProject,
    busy: state.busy,
    modalOpen,
    searchOpen: state.searchOpen,
    panel: state.panel,
    fullScreen: state.fullScreen,
    hasActiveLocation: active !== null,
    canFocusSelection: selection.canFocus,
    canDelete: selection.canDelete,
    clipboardHoldsCut: () => context.store.get().clipboard?.cutIds !== undefined,
    gestureRunning,
    openSearch: commands.openSearch,
    closeSearch: commands.closeSearch,
    dropCut: commands.dropCut,
    closePanel: () => commands.setPanel(null),
    setFullScreen: (on) => void commands.setFullScreen(on),
    focusSelection: commands.focusSelection,
    stepHistory: commands.stepHistory,
    copySelection: commands.copySelection,
    pasteClipboard: commands.pasteClipboard,
    groupSelection: commands.groupSelection,
    packSelection: commands.packSelection,
    runFileCommand: commands.runFileCommand,
    deleteSelection: commands.deleteSelection,
  });

  const imageContext = useMemo<ImageContextValue>(
    () => ({
      projectPath: desktopTargetPath(state.saveTarget),
      browserFiles: state.browserFiles,
      bindBrowserImage: commands.bindBrowserImage,
      reportError: commands.notifyError,
    }),
    [state.saveTarget, state.browserFiles, commands],
  );

  const cutNodes =
    state.clipboard?.cutIds && active && locationKey(state.clipboard.source) === tabs.activeKey ? state.clipboard.cutIds : undefined;
  const inspectorColumn = !compact && state.inspectorVisible;
  const inspectorDrawer = compact && state.panel === "inspector";
  const libraryDrawer = state.panel === "library";
  const historyBlocked = state.busy;

  let workspaceClass = "workspace";
  if (!active) workspaceClass += " workspace-no-canvas";
  else if (!inspectorColumn) workspaceClass += " workspace-no-inspector";
  if (state.fullScreen && inspectorDrawer) workspaceClass += " workspace-fullscreen-inspector";

  const passwordAdvice = state.passwordAdvice && state.cloudDialog === null;
  const toast = state.toast && <ToastNotice toast={state.toast} onDismiss={() => commands.setToast(null)} />;

  const menu = state.contextMenu;
  const onCanvasContextMenu = (event: ReactMouseEvent<HTMLElement>) => {
    const location = context.derive(context.store.get()).tabs.active;
    if (location) commands.openCanvasMenu(location, event, true);
  };

  // A view that fails while rendering leaves the document where it is, in this component's store, and written as the draft.
  const keepDocument = () => writeDraftNow(context.store.get());
  const keepDocumentWithoutCanvas = () => {
    refs.canvas.current = null;
    refs.reveal.current = null;
    refs.drag.current = null;
    refs.gesture.current = null;
    keepDocument();
  };
  /** A dialog or page that shows a short error in its place when it fails; closing the error closes it. */
  const guarded = (onClose: () => void, view: ReactNode) => (
    <RenderErrorBoundary onClose={onClose} onFailure={keepDocument}>
      {view}
    </RenderErrorBoundary>
  );

  const page = (
    <ImageContext.Provider value={imageContext}>
      <div
        className={state.fullScreen ? "editor editor-focus" : "editor"}
        inert={state.accountPage !== null}
        onPointerDownCapture={(event) => startPointerGesture(refs.gesture, event)}
      >
        <header className="app-header">
          <Brand />
          {view.hasProject && (
            <ProjectField
              name={project.name}
              onNameChange={commands.renameProject}
              dirty={dirty}
              fileState={state.fileState}
            />
          )}
          <div className="file-actions">
            <FileMenu
              disabled={state.busy || state.fullScreen}
              canSave={view.hasProject}
              canExportPng={active !== null && activeGraph.nodes.length > 0}
              session={state.session}
              onCommand={commands.runFileCommand}
              onOpenRecent={(item) => commands.requestFileAction({ kind: "open-recent", item })}
              onRestoreDraft={(draft, removedInputEdges) => commands.requestFileAction({ kind: "recover-draft", project: draft, removedInputEdges })}
            />
            <LanguageSwitch />
            <AccountMenu
              session={state.session}
              disabled={state.busy}
              buttonRef={refs.accountButton}
              onProjects={() => commands.openCloudDialog("projects")}
              onManage={() => commands.openAccountPage("account")}
              onLogout={() => commands.requestFileAction({ kind: "logout" })}
            />
          </div>
          <input
            ref={refs.fileInput}
            type="file"
            className="hidden-file"
            aria-label={translate("导入项目文件")}
            tabIndex={-1}
            onChange={commands.importProjectFile}
          />
        </header>
        <main className={workspaceClass} onDragOver={commands.libraryDragOver} onDrop={commands.dropLibraryEntries}>
          {active && (
            <LibraryPanel
              catalog={panelCatalog}
              error={activeLibrary.error}
              saveDisabled={state.busy || !activeLibrary.ready}
              view={state.libraryView}
              onViewChange={commands.setLibraryView}
              onAdd={commands.addFromLibrary}
              onSave={commands.savePresetsCommand}
              onRemove={commands.removePresets}
              onCreateGroup={commands.createLibraryGroup}
              onRemoveGroup={commands.removeLibraryGroup}
              onCreateTemplate={commands.createTemplate}
              onMoveTemplate={commands.moveTemplates}
              onReload={commands.reloadLibrary}
              onClose={() => commands.setPanel(null)}
              open={libraryDrawer}
            />
          )}
          <div className="canvas-area">
            {view.hasProject && (
              <CanvasTabStrip
                tabs={tabs.open}
                closedTabs={tabs.closed}
                activeKey={tabs.activeKey}
                fullscreen={state.fullScreen}
                contextMenuOpen={menu?.source === "tab"}
                onSelect={commands.switchLocation}
                onClose={commands.closeTab}
                onReopen={commands.reopenTab}
                onCreate={commands.createCanvas}
                onRename={commands.renameTab}
                onContextMenu={commands.openTabMenu}
              />
            )}
            {active ? (
              <NodeCanvas
                key={`${state.generation}:${tabs.activeKey}`}
                graph={activeGraph}
                unsavedTemplates={panelCatalog.unsaved}
                cutNodes={cutNodes}
                stageRef={refs.stage}
                compact={compact}
                focus={state.fullScreen}
                searchOpen={state.searchOpen}
                onSearch={commands.openSearch}
                tool={state.tool}
                onTool={commands.setTool}
                onOpenPanel={commands.setPanel}
                inspectorVisible={compact ? inspectorDrawer : state.inspectorVisible}
                onToggleInspector={() => commands.toggleInspector(refs.compact.current)}
                onFocus={commands.toggleFocus}
                canFocusSelection={selection.canFocus}
                onFocusSelection={commands.focusSelection}
                onContextMenu={onCanvasContextMenu}
                canUndo={!historyBlocked && state.document.history.undo.length > 0}
                canRedo={!historyBlocked && state.document.history.redo.length > 0}
                onUndo={commands.undo}
                onRedo={commands.redo}
                wireArrow={state.wireArrow}
                onWireArrow={commands.setWireArrow}
                onAddGroup={commands.groupSelection}
                onPack={commands.packSelection}
                canPack={selection.canPack}
                onRemove={commands.deleteSelection}
                hasSelection={selection.canDelete}
                onCollapse={commands.collapse}
                onPortReorder={commands.reorderPort}
                onTaskUpdate={commands.updateTask}
                onPortRename={commands.renamePort}
                onFrameUpdate={commands.updateFrame}
                onNodesChange={commands.onNodesChange}
                onEdgesChange={commands.onEdgesChange}
                onConnect={commands.connectPorts}
                onDragStart={commands.onDragStart}
                onDrag={commands.onDrag}
                onDragStop={commands.onDragStop}
                onSelectWires={commands.onSelectWires}
                onInsertDot={commands.insertDot}
                onMobileSelect={commands.onMobileSelect}
                onClearSelection={commands.onClearSelection}
                onInspect={commands.onInspect}
                onViewport={commands.onViewport}
                onReady={commands.onReady}
              />
            ) : (
              <EmptyStage hasProject={view.hasProject} opening={state.opening && !state.presetPrompt} />
            )}
            {/* The notice steps aside while the user is asked about differing presets. */}
            {state.opening && !state.presetPrompt && <OpeningNotice />}
            {state.searchOpen && view.hasProject && (
              <SearchPanel
                project={project}
                inputRef={refs.searchInput}
                blocked={state.busy || modalOpen}
                onJump={commands.jumpToSearchHit}
                onClose={commands.closeSearch}
              />
            )}
          </div>
          {active && (inspectorColumn || inspectorDrawer) && (
            <InspectorPanel
              nodes={activeGraph.nodes}
              selected={selection.nodes}
              selectedEdges={selection.wires}
              open={inspectorDrawer}
              onClose={() => commands.closeInspector(refs.compact.current)}
              onTaskUpdate={commands.updateTask}
              onPortChange={commands.changePort}
              onPortAdd={commands.addPort}
              onSaveTemplate={commands.savePresetFromNode}
              onOpenSubgraph={commands.openNestedCanvas}
              onFrameUpdate={commands.updateFrame}
              onFrameMember={commands.setFrameMember}
              onWireArrow={commands.setWireArrows}
              onCreateFrame={commands.groupSelection}
              customColors={project.customColors}
              onAddColor={commands.addColor}
              onRemoveColor={commands.removeColor}
              onRemoveSelected={commands.deleteSelection}
              canCopy={selection.canCopy}
              canPaste={state.clipboard !== null}
              onCopySelection={commands.copySelection}
              onPaste={commands.pasteClipboard}
            />
          )}
          {active && (libraryDrawer || inspectorDrawer) && <DrawerBackdrop onClose={() => commands.setPanel(null)} />}
        </main>
        {active && <StatusBar graph={activeGraph} selected={selection.nodes} selectedEdges={selection.wires} />}
        {passwordAdvice ? (
          // The advice stands in for the notice, but an error is never hidden: it shows above the advice.
          <div className="toast-stack">
            {state.toast?.error && toast}
            <PasswordAdvice onLater={commands.dismissPasswordAdvice} onChangePassword={() => commands.openAccountPage("password")} />
          </div>
        ) : (
          toast
        )}
        {state.help && guarded(commands.closeHelp, <HelpDialog onClose={commands.closeHelp} />)}
        {state.settings && guarded(commands.closeSettings, <TelemetrySettingsDialog onClose={commands.closeSettings} />)}
        {state.pendingFileAction &&
          guarded(
            commands.cancelFileAction,
            <DiscardChangesDialog
              signingOut={state.pendingFileAction.kind === "logout"}
              onCancel={commands.cancelFileAction}
              onContinue={() => {
                const action = context.store.get().pendingFileAction;
                if (action) void commands.runFileAction(action);
              }}
            />,
          )}
        {(state.fileDialog === "open" || state.fileDialog === "save-as") &&
          guarded(
            commands.closeFileDialog,
            <StorageChoiceDialog
              key={state.fileDialog}
              view={state.fileDialog}
              onLocal={() => commands.chooseLocalStorage(state.fileDialog as "open" | "save-as")}
              onCloud={() => commands.chooseCloudStorage(state.fileDialog as "open" | "save-as")}
              onClose={commands.closeFileDialog}
            />,
          )}
        {state.cloudDialog &&
          guarded(
            commands.closeCloudDialog,
            <CloudProjectsDialog
              view={state.cloudDialog}
              session={state.session}
              current={state.cloudProject}
              projectName={project.name}
              dirty={dirty}
              opening={state.opening && !state.presetPrompt}
              onLogin={commands.completeSignIn}
              onSaveAs={commands.saveCloudProjectAs}
              onOpen={commands.openCloudProject}
              onDelete={commands.markCloudProjectDeleted}
              onClose={commands.closeCloudDialog}
            />,
          )}
        {typeof state.fileDialog === "object" &&
          state.fileDialog !== null &&
          guarded(
            commands.closeFileDialog,
            <PngExportDialog
              snapshot={state.fileDialog.snapshot}
              name={state.fileDialog.name}
              projectPath={state.fileDialog.projectPath}
              onClose={commands.closeFileDialog}
            />,
          )}
        {state.presetPrompt &&
          guarded(
            () => state.presetPrompt?.choose(null),
            <PresetConflictDialog conflicts={state.presetPrompt.conflicts} onChoose={state.presetPrompt.choose} />,
          )}
        {menu?.source === "canvas" && (
          <AddNodeMenu
            anchor={menu.anchor}
            catalog={panelCatalog}
            onAddNode={(definition) => commands.addFromCanvasMenu(menu, definition)}
            onDismiss={commands.closeContextMenu}
          />
        )}
        {menu?.source === "tab" && (
          <CanvasTabMenu
            anchor={menu.anchor}
            onCloseTab={() => commands.closeTab(menu.location)}
            onDelete={() => commands.deleteCanvas(menu.location)}
            onClose={commands.closeContextMenu}
          />
        )}
      </div>
      {state.accountPage !== null &&
        state.session &&
        guarded(
          commands.closeAccountPage,
          <ManagementPage
            session={state.session}
            startWithPassword={state.accountPage === "password"}
            dirtyCloudProject={state.cloudProject !== null && dirty}
            onBack={commands.closeAccountPage}
            onSessionRenewed={commands.renewSession}
            onAccountChange={commands.changeAccount}
          />,
        )}
    </ImageContext.Provider>
  );
  // The root boundary sits below this component, whose store holds the document through any failure beneath.
  return <RenderErrorBoundary onFailure={keepDocumentWithoutCanvas}>{page}</RenderErrorBoundary>;
}
