// Repaints of part of the web view: where another window (a tooltip, a menu)
// closes over it, the window system asks for that part alone. The web view's
// painting from shared memory fills the part it is given at the mirrored
// height of the page, so the uncovered part kept the window's plain
// background until the page drew again. The view is painted whole off screen
// instead and the asked part is copied from that.
#pragma once

#include <gtk/gtk.h>

namespace vellicor::platform {

// Makes every partial repaint of `view` show the page's own pixels.
void paint_partial_repaints_whole(GtkWidget* view);

}  // namespace vellicor::platform
