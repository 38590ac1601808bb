// A comment's note as text with links. On the desktop every link opens
// through the host, which decides whether it may be opened; in a browser web
// links open in a new tab and local file links cannot be opened.
import type { KeyboardEvent, MouseEvent } from "react";
import { shownText } from "../document/shownText";
import { invokeCommand, isDesktop } from "../host/bridge";
import { splitCommentLinks } from "./commentLinks";
import { useImageContext } from "./ImageContext";
import type { LinkTarget } from "./imageReference";

export const desktopFileLinkMessage = "请在桌面客户端打开本地文件链接。";

export function CommentText({ text }: { text: string }) {
  const { projectPath, reportError } = useImageContext();

  const open = (link: LinkTarget, event: MouseEvent | KeyboardEvent) => {
    event.stopPropagation();
    if (!isDesktop && link.kind === "web") return;
    event.preventDefault();
    if (!isDesktop) {
      reportError(new Error(desktopFileLinkMessage));
      return;
    }
    invokeCommand("open_comment_link", { target: link.value, projectPath: projectPath ?? null }).catch(reportError);
  };

  return (
    <div className="comment-text">
      {splitCommentLinks(text).map((segment, index) => {
        const link = segment.link;
        if (!link) return <span key={index}>{segment.text}</span>;
        const web = link.kind === "web";
        return (
          <a
            key={index}
            className="nodrag comment-link"
            href={web ? link.value : undefined}
            title={shownText(link.value)}
            target="_blank"
            rel="noopener noreferrer"
            role={web ? undefined : "link"}
            tabIndex={web ? undefined : 0}
            onClick={(event) => open(link, event)}
            onAuxClick={(event) => {
              // A middle click would open the address in the page's own way.
              event.stopPropagation();
              if (isDesktop || !web) event.preventDefault();
            }}
            onKeyDown={(event) => {
              if (!web && event.key === "Enter") open(link, event);
            }}
            onDoubleClick={(event) => event.stopPropagation()}
          >
            {segment.text}
          </a>
        );
      })}
    </div>
  );
}
