// Placeholder until the quick reader exists: every value goes through the schema.
import type { Graph, NodeDefinition, Project, Template } from "./types";
export const quickProject = (_: unknown): Project | undefined => undefined;
export const quickTemplate = (_: unknown): Template | undefined => undefined;
export const quickGraph = (_: unknown): Graph | undefined => undefined;
export const quickDefinitionFields = (_: unknown): NodeDefinition | undefined => undefined;
