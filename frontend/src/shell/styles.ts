// The page's one style sheet, in order: the canvas library's required base
// rules, the page and shell, then the rules kept beside their components.
import "@xyflow/react/dist/base.css";
import "./app.css";
import "../canvas/widgets/widgets.css";
import "../canvas/canvas.css";
import "../canvas/menus/menus.css";
import "../canvas/inspector/inspector.css";
import "../canvas/search/search.css";
import "../media/media.css";
