// The hook through which the root component owns one library: the local one
// (opened at mount) or the cloud one (connected at sign-in).
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { createNodeLibraryController, type NodeLibraryOperations, type NodeLibraryState } from "./libraryQueue";
import { openLibraryStore } from "./stores/open";

export type NodeLibrary = NodeLibraryState & NodeLibraryOperations;

export function useNodeLibrary(autoConnect = false): NodeLibrary {
  const [controller] = useState(() => createNodeLibraryController(autoConnect ? () => openLibraryStore() : undefined));
  const state = useSyncExternalStore(controller.subscribe, controller.state);
  useEffect(() => {
    if (autoConnect) void controller.start();
  }, [autoConnect, controller]);
  return useMemo(
    () => ({
      ...state,
      change: controller.change,
      snapshot: controller.snapshot,
      reload: controller.reload,
      connect: controller.connect,
      replaceStore: controller.replaceStore,
      disconnect: controller.disconnect,
    }),
    [state, controller],
  );
}
