// Builds the canvas test page for the desktop web view: the front end's
// canvas test page with the automation script of this folder, into one
// folder that the host embeds.
//
// usage: node build.mjs <output folder>
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const out = process.argv[2];
if (!out) {
  console.error("usage: node build.mjs <output folder>");
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
// Vite and its React plugin are the front end's own.
const require = createRequire(join(here, "../../../frontend/package.json"));
const load = async (name) => import(pathToFileURL(require.resolve(name)).href);
const { build } = await load("vite");
const { default: react } = await load("@vitejs/plugin-react");

await build({
  configFile: false,
  root: here,
  base: "./",
  publicDir: false,
  logLevel: "warn",
  cacheDir: resolve(out, "../.canvas-harness-cache"),
  plugins: [react()],
  build: {
    outDir: resolve(out),
    emptyOutDir: true,
    modulePreload: false,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
    rolldownOptions: { input: { index: join(here, "index.html") } },
  },
});
