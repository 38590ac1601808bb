// Timing of the project-file operations: each open, save and save-as is
// reported to telemetry with its outcome and duration, and a failure also as
// the error "project" / "LOCAL_FILE_ERROR".
import { telemetry } from "../../telemetry/telemetry";

export type FileOperationName = "local.open" | "local.save" | "local.save_as";
export type FileOperationOutcome = "success" | "cancelled" | "failure" | "download_started";

/**
 * Runs the work and returns its result. The outcome is the outcome function's
 * answer for the result, or "failure" when the work throws (the error is
 * reported, then thrown on); the operation is reported last in every case.
 */
export async function timedFileOperation<T>(
  operation: FileOperationName,
  work: () => T | Promise<T>,
  outcomeOf: (result: T) => FileOperationOutcome = () => "success",
): Promise<T> {
  const start = performance.now();
  let outcome: FileOperationOutcome = "failure";
  try {
    const result = await work();
    outcome = outcomeOf(result);
    return result;
  } catch (error) {
    telemetry.error("project", "LOCAL_FILE_ERROR");
    throw error;
  } finally {
    telemetry.operation(operation, outcome, performance.now() - start, "local");
  }
}
