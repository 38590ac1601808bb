import { readdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// Test pages: each frontend/test-pages/*.html with its own entry module,
// built into frontend/dist-test/ for the browser tests. They are fixtures
// only and never part of the application bundle.
const pages = fileURLToPath(new URL("./test-pages/", import.meta.url));
const input = Object.fromEntries(
  readdirSync(pages)
    .filter((name) => name.endsWith(".html"))
    .map((name) => [name.slice(0, -".html".length), pages + name]),
);

export default defineConfig({
  root: pages,
  base: "./",
  publicDir: false,
  plugins: [react()],
  // The canvas counts its card renders in these builds (the drag-cost test and the benchmark read the count).
  define: { "import.meta.env.VITE_COUNT_CARD_RENDERS": JSON.stringify("1") },
  build: {
    outDir: fileURLToPath(new URL("./dist-test/", import.meta.url)),
    emptyOutDir: true,
    modulePreload: false,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
    rolldownOptions: { input },
  },
});
