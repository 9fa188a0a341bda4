// The yardstick for the program's window: a bare GTK 4 window of the same size, drawing a white
// page, set up as the program's window is (same locale handling, no GtkApplication). The window-idle
// script measures the two side by side.
//   bare_gtk_window [SCALE] [REDRAW_SECONDS]
// With REDRAW_SECONDS it draws its page again on a timer of that period, as the program's device
// list turns its banner; without, it draws once.
#include <gtk/gtk.h>

#include <cstdlib>

int main(int argc, char** argv) {
    double scale = argc > 1 ? std::atof(argv[1]) : 1;
    if (scale != 2) scale = 1;
    double redraw = argc > 2 ? std::atof(argv[2]) : 0;
    gtk_disable_setlocale();
    if (!gtk_init_check()) return 3;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), static_cast<int>(375 * scale));
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), static_cast<int>(667 * scale));
    gtk_drawing_area_set_draw_func(
        GTK_DRAWING_AREA(area),
        [](GtkDrawingArea*, cairo_t* cr, int, int, gpointer) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
        },
        nullptr, nullptr);
    gtk_window_set_child(GTK_WINDOW(window), area);
    g_signal_connect_swapped(window, "close-request", G_CALLBACK(g_main_loop_quit), loop);
    if (redraw > 0) {
        g_timeout_add(
            static_cast<guint>(redraw * 1000),
            [](gpointer widget) -> gboolean {
                gtk_widget_queue_draw(GTK_WIDGET(widget));
                return G_SOURCE_CONTINUE;
            },
            area);
    }
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
