import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The service origins come from config/service_origins.json; a build for a
// deployment names its own copy of that file (the host build does this).
const serviceOrigins = process.env.VELLICOR_SERVICE_ORIGINS;

// The build output is embedded into the desktop executable: relative URLs,
// no module preloading (the PNG renderer is loaded only when an export runs).
export default defineConfig({
  base: "./",
  plugins: [react()],
  resolve: {
    alias: serviceOrigins ? [{ find: /^.*\/config\/service_origins\.json$/, replacement: serviceOrigins }] : [],
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    modulePreload: false,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
  server: { port: 1420, strictPort: true },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
  },
});
