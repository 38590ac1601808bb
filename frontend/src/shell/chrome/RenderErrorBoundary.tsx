// A view that fails while it renders gives way to a short error with a close
// button instead of taking the whole page down. The failure is reported as an
// unhandled error of the page; closing runs the owner's close action (for a
// dialog, closing it) and then renders the view again.
import { Component, useEffect, useRef, type ReactNode } from "react";
import { quietly, telemetry } from "../../telemetry/telemetry";
import { translate } from "../i18n";

export interface RenderErrorBoundaryProps {
  children?: ReactNode;
  /** What closing the error does before the view is rendered again; nothing more when absent. */
  onClose?: () => void;
  /** Runs once per failure, after it has been reported. */
  onFailure?: () => void;
}

interface RenderErrorBoundaryState {
  failed: boolean;
}

export class RenderErrorBoundary extends Component<RenderErrorBoundaryProps, RenderErrorBoundaryState> {
  state: RenderErrorBoundaryState = { failed: false };

  static getDerivedStateFromError(): RenderErrorBoundaryState {
    return { failed: true };
  }

  componentDidCatch(): void {
    telemetry.error("app", "UNHANDLED_ERROR");
    const { onFailure } = this.props;
    if (onFailure) quietly(onFailure);
  }

  private readonly close = () => {
    this.props.onClose?.();
    this.setState({ failed: false });
  };

  render(): ReactNode {
    return this.state.failed ? <RenderErrorNotice onClose={this.close} /> : this.props.children;
  }
}

function RenderErrorNotice({ onClose }: { onClose: () => void }) {
  const button = useRef<HTMLButtonElement>(null);
  // The failed view may have held the focus; the way out takes it.
  useEffect(() => button.current?.focus(), []);
  return (
    <section className="render-error" role="alert">
      <p>{translate("此视图无法显示，项目未受影响。")}</p>
      <button ref={button} type="button" className="outline-button" onClick={onClose}>
        {translate("关闭")}
      </button>
    </section>
  );
}
