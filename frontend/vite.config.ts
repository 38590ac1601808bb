import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The build output is embedded into the desktop executable: relative URLs,
// no module preloading (the PNG renderer is loaded only when an export runs).
export default defineConfig({
  base: "./",
  plugins: [react()],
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
