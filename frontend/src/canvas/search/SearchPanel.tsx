// The project search form: a query, a scope, the count and position of the
// hits, previous and next (also F3 and Shift+F3 anywhere in the window) and a
// list of suggestions that jump to a hit.
import { useEffect, useMemo, useRef, useState, type FocusEvent, type FormEvent, type RefObject } from "react";
import { ChevronLeft, ChevronRight, Search, X } from "lucide-react";
import { searchProject, searchRowLimit, searchScopes, shownText, type Project, type SearchHit, type SearchScope } from "../../document";
import { translate } from "../../shell/i18n";
import { IconButton } from "../widgets";
import { SearchExcerpt } from "./SearchExcerpt";
import { SearchNodeChip } from "./SearchNodeChip";
import { useKeyboardLift } from "./useKeyboardLift";

export interface SearchPanelProps {
  project: Project;
  /** The query field, which the owner focuses and selects when it opens the panel. */
  inputRef: RefObject<HTMLInputElement | null>;
  /** While true (the owner is busy or shows a dialog) F3 and Shift+F3 do nothing. */
  blocked: boolean;
  onJump: (hit: SearchHit, scope: SearchScope) => void;
  onClose: () => void;
}

function scopeLabel(scope: SearchScope): string {
  if (scope === "name") return translate("节点名称");
  if (scope === "attribute") return translate("属性名称");
  return "Comment";
}

export function SearchPanel({ project, inputRef, blocked, onJump, onClose }: SearchPanelProps) {
  const [query, setQuery] = useState("");
  const [scope, setScope] = useState<SearchScope>("name");
  const [suggesting, setSuggesting] = useState(false);
  const [currentKey, setCurrentKey] = useState<string | undefined>(undefined);
  const form = useRef<HTMLFormElement>(null);
  useKeyboardLift(form);

  const hits = useMemo(() => searchProject(project, scope, query), [project, scope, query]);
  const currentIndex = currentKey === undefined ? -1 : hits.findIndex((hit) => hit.key === currentKey);
  const current = currentIndex >= 0 ? hits[currentIndex] : undefined;

  const jump = (hit: SearchHit) => {
    setCurrentKey(hit.key);
    setSuggesting(false);
    onJump(hit, scope);
  };
  const stepBy = (step: 1 | -1) => {
    const count = hits.length;
    if (count === 0) return;
    if (currentIndex < 0) jump(hits[step > 0 ? 0 : count - 1]);
    else jump(hits[(currentIndex + step + count) % count]);
  };

  // The window's F3 keys reach the latest state through this reference.
  const keys = useRef({ blocked, stepBy });
  keys.current = { blocked, stepBy };
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "F3") return;
      if (keys.current.blocked || event.defaultPrevented || event.isComposing || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      keys.current.stepBy(event.shiftKey ? -1 : 1);
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, []);

  useEffect(() => {
    inputRef.current?.focus();
  }, [inputRef]);

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (hits.length > 0) jump(hits[0]);
  };
  const onBlur = (event: FocusEvent<HTMLFormElement>) => {
    const next = event.relatedTarget;
    if (!(next instanceof Node) || !event.currentTarget.contains(next)) setSuggesting(false);
  };

  const showList = suggesting && query.trim() !== "";
  const rows = hits.length > searchRowLimit ? hits.slice(0, searchRowLimit - 1) : hits;
  const count = hits.length;

  return (
    <form ref={form} className="canvas-search" role="search" aria-label={translate("画布节点搜索")} onSubmit={onSubmit} onBlur={onBlur}>
      <div className="search-field">
        <Search size={15} aria-hidden="true" />
        <input
          ref={inputRef}
          type="search"
          aria-label={translate("搜索画布节点")}
          placeholder={translate("查找…")}
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setCurrentKey(undefined);
            setSuggesting(true);
          }}
        />
      </div>
      <select
        className="search-scope"
        aria-label={translate("搜索范围")}
        value={scope}
        onChange={(event) => {
          setScope(event.target.value as SearchScope);
          setCurrentKey(undefined);
          setSuggesting(true);
        }}
      >
        {searchScopes.map((entry) => (
          <option key={entry} value={entry}>
            {scopeLabel(entry)}
          </option>
        ))}
      </select>
      <span className="search-count" role="status">
        {scope === "attribute" ? translate("{0} 个属性", count) : translate("{0} 个节点", count)}
      </span>
      <span className="search-position" title={current && shownText(current.text)}>
        {currentIndex + 1}/{count}
      </span>
      <div className="search-buttons">
        <IconButton
          icon={ChevronLeft}
          label={translate("上一个匹配")}
          title={translate("上一个匹配 (Shift+F3)")}
          aria-keyshortcuts="Shift+F3"
          disabled={count === 0}
          onClick={() => stepBy(-1)}
        />
        <IconButton
          icon={ChevronRight}
          label={translate("下一个匹配")}
          title={translate("下一个匹配 (F3)")}
          aria-keyshortcuts="F3"
          disabled={count === 0}
          onClick={() => stepBy(1)}
        />
        <IconButton icon={X} label={translate("关闭搜索")} title={translate("关闭搜索 (Esc)")} onClick={onClose} />
      </div>
      {showList && (
        <div className="search-suggestions" role="group" aria-label={translate("匹配建议")}>
          {count === 0 && <div className="search-summary">{translate("未找到匹配")}</div>}
          {rows.map((hit) => (
            <button
              key={hit.key}
              type="button"
              className="search-result"
              onClick={() => {
                inputRef.current?.focus({ preventScroll: true });
                jump(hit);
              }}
            >
              <SearchExcerpt hit={hit} />
              <span className="search-result-path">
                <SearchNodeChip node={hit.previous} />
                <span className="search-path-arrow" aria-hidden="true">
                  →
                </span>
                <SearchNodeChip node={hit.node} current />
                <span className="search-path-arrow" aria-hidden="true">
                  →
                </span>
                <SearchNodeChip node={hit.next} />
              </span>
              <span className="search-result-canvas" title={shownText(hit.canvasTitle)}>
                {shownText(hit.canvasTitle)}
              </span>
            </button>
          ))}
          {count > searchRowLimit && <div className="search-summary">{"... " + translate("还有 {0} 个匹配", count - (searchRowLimit - 1))}</div>}
        </div>
      )}
    </form>
  );
}
