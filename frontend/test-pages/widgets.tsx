// Test page of the shared widgets: an icon button, single- and multi-line
// in-place editors that can be reopened, glyph tiles, type badges and the
// unsaved mark. Commits and closes are logged (also in window.testEvents).
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import { Plus } from "lucide-react";
import { glyphs, portTypes } from "../src/document";
import { IconButton, InlineEdit, LibraryUnsavedMark, NodeGlyph, TypeBadge } from "../src/canvas/widgets";
import { setLanguage } from "../src/shell/i18n";
import "../src/canvas/widgets/widgets.css";
import "./test-page.css";

declare global {
  interface Window {
    testEvents: unknown[];
  }
}

const language = new URLSearchParams(location.search).get("lang");
if (language === "zh-CN" || language === "en") setLanguage(language);
window.testEvents = [];

function Editor({ name, multiline, record }: { name: string; multiline: boolean; record: (event: Record<string, unknown>) => void }) {
  const [value, setValue] = useState(multiline ? "first line" : "Title");
  const [open, setOpen] = useState(false);
  return (
    <div data-testid={name} onClick={() => record({ type: "outer-click", name })} onDoubleClick={() => record({ type: "outer-dblclick", name })}>
      <button type="button" onClick={() => setOpen(true)}>
        edit {name}
      </button>
      <span data-testid={`${name}-value`}>{value}</span>
      {open && (
        <InlineEdit
          value={value}
          label={`${name} editor`}
          className="test-editor"
          multiline={multiline}
          data-testid={`${name}-field`}
          onCommit={(text) => {
            record({ type: "commit", name, text });
            setValue(text);
          }}
          onClose={() => {
            record({ type: "close", name });
            setOpen(false);
          }}
        />
      )}
    </div>
  );
}

function Page() {
  const [events, setEvents] = useState<Record<string, unknown>[]>([]);
  const record = (event: Record<string, unknown>) => {
    window.testEvents.push(event);
    setEvents((list) => [...list, event]);
  };
  return (
    <div className="test-page">
      <div className="test-controls">
        <IconButton icon={Plus} label="Add" className="extra" onClick={() => record({ type: "button" })}>
          Add
        </IconButton>
        <IconButton icon={Plus} label="Titled" title="Own tooltip" aria-pressed="true" />
        <LibraryUnsavedMark />
      </div>
      <div className="test-stage">
        <Editor name="single" multiline={false} record={record} />
        <Editor name="multi" multiline record={record} />
        <div data-testid="glyphs">
          {glyphs.map((glyph) => (
            <NodeGlyph key={glyph} glyph={glyph} color="#ae96f7" data-glyph={glyph} />
          ))}
          <NodeGlyph glyph="box" color="#6edec4" size={24} data-glyph="large" />
        </div>
        <div data-testid="badges">
          {portTypes.map((type) => (
            <TypeBadge key={type} type={type} />
          ))}
        </div>
        <pre className="test-log" data-testid="log">
          {events.map((event) => JSON.stringify(event)).join("\n")}
        </pre>
      </div>
    </div>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
