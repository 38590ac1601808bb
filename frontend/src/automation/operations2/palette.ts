// Operations on the project's own colours beside the fixed palette.
import { addCustomColor, removeCustomColor } from "../../document";
import { z } from "../../document/zod";
import { commitProject, defineOperation, type OperationEntry } from "../context";
import { colorSchema } from "../vocabulary";

const colorParameters = z.strictObject({ color: colorSchema });

const paletteAdd = defineOperation("添加项目自定义颜色", colorParameters, (context, parameters) => {
  commitProject(context, addCustomColor(context.state.project, parameters.color));
  return context.state.project.customColors;
});

const paletteRemove = defineOperation("删除项目自定义颜色", colorParameters, (context, parameters) => {
  commitProject(context, removeCustomColor(context.state.project, parameters.color));
  return context.state.project.customColors;
});

export const paletteOperations: OperationEntry[] = [
  ["palette.add", paletteAdd],
  ["palette.remove", paletteRemove],
];
