/*
 * Hooks the view's "draw" signal and, when the clip covers only part of the view, has the widget
 * class draw at full size into an off-screen image, then paints that image through the clip.
 * Returning TRUE ends the signal, so the class's own drawing doesn't run a second time; FALSE lets
 * it go ahead, also when no image can be made.
 */
#include "platform/gtk/whole_repaint.hpp"

namespace vellicor::platform {

namespace {

bool covers(const GdkRectangle& clip, int width, int height) {
    return clip.x <= 0 && clip.y <= 0 && clip.x + clip.width >= width && clip.y + clip.height >= height;
}

// Runs before the view's own drawing; a repaint of the whole view is left to it.
gboolean on_draw(GtkWidget* view, cairo_t* cr, gpointer) {
    const int width = gtk_widget_get_allocated_width(view);
    const int height = gtk_widget_get_allocated_height(view);
    GdkRectangle clip;
    if (!gdk_cairo_get_clip_rectangle(cr, &clip) || covers(clip, width, height)) return FALSE;
    GdkWindow* window = gtk_widget_get_window(view);
    if (!window || width <= 0 || height <= 0) return FALSE;

    const int scale = gtk_widget_get_scale_factor(view);
    cairo_surface_t* whole =
        gdk_window_create_similar_image_surface(window, CAIRO_FORMAT_ARGB32, width * scale, height * scale, scale);
    if (cairo_surface_status(whole) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(whole);
        return FALSE;
    }
    cairo_t* whole_cr = cairo_create(whole);
    // Calling the class function directly emits no signal, so on_draw is not entered again.
    GTK_WIDGET_GET_CLASS(view)->draw(view, whole_cr);
    cairo_destroy(whole_cr);

    cairo_save(cr);
    cairo_set_source_surface(cr, whole, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(whole);
    return TRUE;
}

}  // namespace

void paint_partial_repaints_whole(GtkWidget* view) { g_signal_connect(view, "draw", G_CALLBACK(on_draw), nullptr); }

}  // namespace vellicor::platform
