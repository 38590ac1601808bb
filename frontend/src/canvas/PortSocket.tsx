// The connection point of one port: a React Flow handle on the card's outer
// edge, reachable by keyboard and connected by Enter or Space.
import { memo, type KeyboardEvent } from "react";
import { Handle, Position } from "@xyflow/react";
import { portTypeColors, shownText, type Port } from "../document";
import { translate } from "../shell/i18n";
import type { PortDirection } from "./cardData";
import { accentStyle } from "./widgets";

/**
 * Enter or Space on a socket clicks it at its centre, so React Flow's
 * click-to-connect, which looks up the socket under the click, treats it as
 * a click by pointer.
 */
export function clickOnKey(event: KeyboardEvent<HTMLElement>): void {
  if (event.key !== "Enter" && event.key !== " ") return;
  event.preventDefault();
  event.stopPropagation();
  const socket = event.currentTarget;
  const box = socket.getBoundingClientRect();
  socket.dispatchEvent(
    new MouseEvent("click", {
      bubbles: true,
      cancelable: true,
      view: window,
      clientX: box.left + box.width / 2,
      clientY: box.top + box.height / 2,
    }),
  );
}

export function socketLabel(port: Port, direction: PortDirection, prefix?: string): string {
  if (prefix !== undefined) return translate(direction === "inputs" ? "{0}输入" : "{0}输出", prefix);
  const name = port.name === "" ? translate("未命名端口") : shownText(port.name);
  return translate(direction === "inputs" ? "输入：{0}" : "输出：{0}", name);
}

export interface PortSocketProps {
  port: Port;
  direction: PortDirection;
  collapsed: boolean;
  prefix?: string;
}

function PortSocketView({ port, direction, collapsed, prefix }: PortSocketProps) {
  const label = socketLabel(port, direction, prefix);
  const connectable = !collapsed;
  return (
    <Handle
      type={direction === "inputs" ? "target" : "source"}
      position={direction === "inputs" ? Position.Left : Position.Right}
      id={port.id}
      className="node-socket nodrag"
      isConnectable={connectable}
      isConnectableStart={connectable}
      isConnectableEnd={connectable}
      role="button"
      aria-label={translate("{0}（{1}）", label, port.type)}
      aria-hidden={collapsed ? true : undefined}
      tabIndex={collapsed ? -1 : 0}
      title={`${label} · ${port.type}`}
      style={accentStyle(portTypeColors[port.type])}
      onKeyDown={clickOnKey}
    />
  );
}

export const PortSocket = memo(PortSocketView);
