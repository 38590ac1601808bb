// Drives the long-text benchmark (bench/long-text-bench.mjs) inside the
// built editor's page, in the desktop web view's engine and in Chromium
// alike, and posts the figures to the page's server: opens the project the
// server offers at /__bench/project.vellicor through File, Open and its file
// input (the browser's open picker is taken away, so both engines open it
// the same way), then selects four nodes one after the other by a click on
// each card's heading: "first" from no selection, "ordinary" from it,
// "target" (the node that has the long title in the long project) and
// "after" (the first node again, from the target). Each figure runs from the
// click until the card shows as selected, the inspector's name field holds
// the node's whole title and two frames have been drawn; with it comes the
// longest time between two frames from the click until a second after that
// (the draft of the selection is written meanwhile), as "<key>Gap".
import { click, frame, longestGapSince, openFile, settle, sleep, until } from "/__bench/page-drive.mjs";
import { openStepTimes } from "/__bench/view-probes.mjs";

const params = new URLSearchParams(location.search);
const projectName = params.get("name");
const [first, ordinary, target] = params.get("nodes").split(",");
const width = Number(params.get("width") ?? 1440);
const height = Number(params.get("height") ?? 900);

const allShown = () => {
  const nodes = [...document.querySelectorAll(".react-flow__node")];
  return nodes.length > 0 && nodes.every((node) => node.style.visibility !== "hidden");
};
const card = (id) => document.querySelector(`.react-flow__node[data-id="${id}"]`);

/**
 * Ms from a click on the node's heading until it is selected, the inspector
 * holds its title and two frames are drawn, and the longest gap between
 * frames from the click until a second later.
 */
async function select(id, title) {
  const heading = card(id).querySelector(".task-title");
  const box = heading.getBoundingClientRect();
  const start = performance.now();
  click(heading, { x: box.left + Math.min(20, box.width / 2), y: box.top + box.height / 2 });
  const field = () => document.querySelector(".inspector .details-section :is(input[type=text], textarea)");
  // A text input of WebKit keeps the first 524,288 characters (an editor that puts a longer title there).
  const holdsTitle = (value) => value === title || (value.length === 524288 && title.startsWith(value));
  await until(() => card(id).classList.contains("selected") && holdsTitle(field()?.value ?? ""), `the selection of ${id}`, 120000).catch((error) => {
    const selected = [...document.querySelectorAll(".react-flow__node.selected")].map((node) => node.dataset.id);
    throw new Error(`${error.message} (selected: ${selected.join(", ") || "none"}; name field: ${field()?.value.slice(0, 40) ?? "none"})`);
  });
  await frame();
  await frame();
  const time = performance.now() - start;
  // The draft of the selection is written a moment later; it is no part of the next figure.
  await sleep(1000);
  const gap = longestGapSince(start);
  await settle();
  return [time, gap];
}

async function run() {
  delete window.showOpenFilePicker;
  await until(() => document.querySelector(".editor") && innerWidth === width && innerHeight === height, "the editor at its size", 60000);
  await settle();
  const contents = await (await fetch("/__bench/project.vellicor")).text();
  const titles = new Map(JSON.parse(contents).nodes.map((node) => [node.id, node.data.title]));
  const figures = { viewport: [innerWidth, innerHeight] };
  const opened = await openFile(new File([contents], "long.vellicor", { type: "application/json" }));
  await until(() => document.querySelector('[aria-label="Project name"]')?.value === projectName && allShown(), "the opened project");
  await frame();
  await frame();
  figures.open = performance.now() - opened.start;
  Object.assign(figures, openStepTimes());
  await sleep(1000);
  await settle();
  for (const [key, id] of [["first", first], ["ordinary", ordinary], ["target", target], ["after", first]]) {
    [figures[key], figures[`${key}Gap`]] = await select(id, titles.get(id));
  }
  return figures;
}

run().then(
  (figures) => fetch("/__bench/result", { method: "POST", body: JSON.stringify(figures) }),
  (error) => fetch("/__bench/result", { method: "POST", body: JSON.stringify({ error: `${error}\n${error?.stack ?? ""}` }) }),
);
