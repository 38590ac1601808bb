// The draft write in a plain page: one open project that the browser tests
// edit the way the editor does (new objects for what changed, the rest
// shared), write as the draft, and compare with the plain draft text.
import { readWorkspaceDraft, subscribeDraftProblems, workspaceDraftKey, writeWorkspaceDraft } from "../src/document/files";
import { parseProjectText } from "../src/document/read";
import type { GraphNode, Project } from "../src/document/types";
import { serializeProject } from "../src/document/write";

let project: Project | null = null;
const problems: string[] = [];
subscribeDraftProblems((problem) => problems.push(problem.kind));

function current(): Project {
  if (!project) throw new Error("no project open");
  return project;
}

function replaceNode(index: number, change: (node: GraphNode) => GraphNode): void {
  const open = current();
  const nodes = open.nodes.slice();
  nodes[index] = change(nodes[index]);
  project = { ...open, nodes };
}

Object.assign(window, {
  __draft: {
    open: (text: string) => {
      project = parseProjectText(text);
      return project.nodes.length;
    },
    /** An edit of one node, as a drag makes it. */
    move: (index: number, x: number) => replaceNode(index, (node) => ({ ...node, position: { ...node.position, x } })),
    /** A new selection: new objects, the same text. */
    select: (index: number) => replaceNode(index, (node) => ({ ...node, selected: true }) as GraphNode),
    rename: (name: string) => {
      project = { ...current(), name };
    },
    write: (dirty: boolean) => writeWorkspaceDraft(current(), dirty),
    /** The draft text the plain way: the whole project through serializeProject. */
    plainText: (dirty: boolean) => JSON.stringify({ dirty, contents: serializeProject(current()) }),
    stored: () => localStorage.getItem(workspaceDraftKey),
    readBack: () => {
      const draft = readWorkspaceDraft();
      return draft && { dirty: draft.dirty, name: draft.project.name, text: serializeProject(draft.project) };
    },
    problems,
  },
});
document.getElementById("state")!.textContent = "ready";
document.body.dataset.ready = "true";
