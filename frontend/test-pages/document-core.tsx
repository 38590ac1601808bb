// Runs the document core in the page: builds the sample project, writes it,
// reads it back and reports what came out, so a browser test can check that
// schemas and parsing work under the page's security policy.
import { createSampleProject, loadProject, parseProjectText, serializeProject } from "../src/document";

const result = document.getElementById("result")!;
try {
  const sample = createSampleProject();
  const text = serializeProject(sample, true);
  const reread = serializeProject(parseProjectText(text), true);
  let refused = "";
  try {
    loadProject(text.replace('"format": "vellicor"', '"format": "vellicor-node"'));
  } catch (error) {
    refused = error instanceof Error ? error.message : String(error);
  }
  result.textContent = JSON.stringify({ roundTrip: reread === text, length: text.length, refused });
} catch (error) {
  result.textContent = "failed: " + (error instanceof Error ? error.stack : String(error));
}
