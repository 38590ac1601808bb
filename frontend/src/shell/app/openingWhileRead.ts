// The opening notice while a chosen project file is read and handed to the
// page: for a large project that takes a while before the page has the text
// to work on. With an open dialog the notice waits until the window has its
// focus back, that is until the dialog has closed; without one (a recent
// project) it is raised at once.

/**
 * Runs `read`, raising the notice with `setOpening(true)` as described above,
 * and lowers it when the read fails or gives a result for which `goesOn` is
 * false (cancelled); otherwise the open that goes on lowers it when it ends.
 */
export async function openingWhileRead<T>(
  read: () => Promise<T>,
  setOpening: (opening: boolean) => void,
  { dialog, goesOn }: { dialog: boolean; goesOn: (result: T) => boolean },
): Promise<T> {
  let raised = false;
  const raise = () => {
    raised = true;
    setOpening(true);
  };
  if (dialog) window.addEventListener("focus", raise, { once: true });
  else raise();
  let result: T;
  try {
    result = await read();
  } catch (error) {
    if (raised) setOpening(false);
    throw error;
  } finally {
    if (dialog) window.removeEventListener("focus", raise);
  }
  if (raised && !goesOn(result)) setOpening(false);
  return result;
}
