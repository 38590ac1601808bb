// Loads the front end's TypeScript sources into Node for the benchmarks,
// through the front end's own Vite in server-side mode (no bundle, no page).
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const frontend = fileURLToPath(new URL("../../frontend/", import.meta.url));
const require = createRequire(import.meta.url);

/** The modules at `paths` (rooted at frontend/, e.g. "/src/document/read.ts"), in the same order. */
export async function loadFrontendModules(...paths) {
  const { createServer } = await import(require.resolve("vite", { paths: [frontend] }));
  const server = await createServer({
    root: frontend,
    configFile: false,
    logLevel: "error",
    appType: "custom",
    server: { middlewareMode: true, hmr: false, watch: null },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  try {
    const modules = [];
    for (const path of paths) modules.push(await server.ssrLoadModule(path));
    return modules;
  } finally {
    await server.close();
  }
}
