#include "platform/window/ScreenWindow.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/ProgramIdentity.h"
#include "platform/Settings.h"
#include "platform/ui/DisplayMark.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LaunchScreen.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Points the content moves for one notch of a mouse wheel: about three lines of text.
constexpr double kPointsPerWheelStep = 40;

std::string bundleDisplayName() {
    auto bundle = Bundle::main();
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        auto v = bundle ? bundle->objectForInfoDictionaryKey(key) : std::nullopt;
        if (v && v->is_string() && !v->get<std::string>().empty()) return v->get<std::string>();
    }
    return "";
}

std::shared_ptr<Window> keyWindow() { return Application::shared()->keyWindow(); }

// A frame drawn in part replaces its part of the one before; once the parts drawn since the last
// whole frame cover this much of the screen, the next frame is drawn whole again.
constexpr double kMostDrawnInPart = 0.5;

// The pixels a rectangle of points touches, within the screen's `width` x `height` pixels.
Rect pixelsOf(const Rect& points, double scale, double width, double height) {
    double x0 = std::max(0.0, std::floor(points.minX() * scale)), y0 = std::max(0.0, std::floor(points.minY() * scale));
    double x1 = std::min(width, std::ceil(points.maxX() * scale)),
           y1 = std::min(height, std::ceil(points.maxY() * scale));
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The screen's widget: it hands its frames to the window's painter (a GtkDrawingArea would make each
// frame one picture of the whole screen, so that GTK redraws all of it for any change).
struct ScreenArea {
    GtkWidget parent;
    int width, height;  // pixels
    void (*paint)(void* painter, GtkSnapshot* snapshot);
    void* painter;
};
struct ScreenAreaClass {
    GtkWidgetClass parent;
};

G_DEFINE_TYPE(ScreenArea, screen_area, GTK_TYPE_WIDGET)

void screen_area_init(ScreenArea*) {}

void screen_area_class_init(ScreenAreaClass* type) {
    auto* widget = GTK_WIDGET_CLASS(type);
    widget->measure = [](GtkWidget* w, GtkOrientation orientation, int, int* minimum, int* natural,
                         int* minimumBaseline, int* naturalBaseline) {
        auto* area = reinterpret_cast<ScreenArea*>(w);
        *minimum = *natural = orientation == GTK_ORIENTATION_HORIZONTAL ? area->width : area->height;
        *minimumBaseline = *naturalBaseline = -1;
    };
    widget->snapshot = [](GtkWidget* w, GtkSnapshot* snapshot) {
        auto* area = reinterpret_cast<ScreenArea*>(w);
        if (area->paint) area->paint(area->painter, snapshot);
    };
}

// What the input method is told about the field, so that it offers the right keys and, for a
// password, neither shows nor learns what is typed.
void describeField(GtkIMContext* im, const TextField& field) {
    GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
    unsigned hints = GTK_INPUT_HINT_NONE;
    switch (field.keyboardType()) {
    case KeyboardType::NumberPad: purpose = GTK_INPUT_PURPOSE_DIGITS; break;
    case KeyboardType::PhonePad: purpose = GTK_INPUT_PURPOSE_PHONE; break;
    case KeyboardType::EmailAddress: purpose = GTK_INPUT_PURPOSE_EMAIL; break;
    case KeyboardType::URL: purpose = GTK_INPUT_PURPOSE_URL; break;
    case KeyboardType::NumbersAndPunctuation: purpose = GTK_INPUT_PURPOSE_NUMBER; break;
    default: break;
    }
    if (field.isSecureTextEntry()) {
        purpose = GTK_INPUT_PURPOSE_PASSWORD;
        hints = GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_PRIVATE;
    }
    g_object_set(im, "input-purpose", purpose, "input-hints", static_cast<GtkInputHints>(hints), nullptr);
}

}  // namespace

struct ScreenWindow::Impl {
    ScreenWindowOptions options;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    GdkSurface* surface = nullptr;
    GtkIMContext* im = nullptr;
    GCancellable* cancellable = nullptr;
    bool drawing = false;
    long frames = 0;
    // The last whole frame, and the part drawn since, over it (the union of the parts drawn since).
    GskRenderNode* whole = nullptr;
    GskRenderNode* part = nullptr;
    Rect partPixels;
    std::weak_ptr<Window> drawnWindow;
    std::optional<Rect> lastFramePixels;
    Point dragStart, pointer;
    std::weak_ptr<TextField> imField;
    bool imFocused = false;

    Point toPoints(double x, double y) const { return {x / options.scale, y / options.scale}; }

    // The finger at (dx, dy) pixels from where it went down, handed to the key window.
    template <typename Step>
    void finger(Step step, double dx, double dy) {
        Point o = toPoints(dx, dy);
        if (auto w = keyWindow()) ((*w).*step)({dragStart.x + o.x, dragStart.y + o.y});
        inputHandled();
    }

    // Input and tasks change the views; the frame clock folds the marks of a frame into one draw.
    void inputHandled() {
        DisplayMark::set();
        syncTextInput();
    }

    // `window` null: the launch screen while the program has no window of its own yet (as on the
    // phone), else white (its window is hidden).
    static GskRenderNode* paintNode(const Rect& pixels, const std::shared_ptr<Window>& window, bool launching,
                                    double scale) {
        graphene_rect_t bounds =
            GRAPHENE_RECT_INIT(static_cast<float>(pixels.minX()), static_cast<float>(pixels.minY()),
                               static_cast<float>(pixels.width()), static_cast<float>(pixels.height()));
        GskRenderNode* node = gsk_cairo_node_new(&bounds);
        // In the widget's pixels, clipped to the node.
        cairo_t* cr = gsk_cairo_node_get_draw_context(node);
        if (window) {
            Snapshot::draw(cr, *window, scale);
        } else if (launching) {
            LaunchScreen::draw(cr, scale);
        } else {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        return node;
    }

    void clearNodes() {
        for (GskRenderNode** node : {&whole, &part}) {
            if (*node) gsk_render_node_unref(*node);
            *node = nullptr;
        }
        partPixels = {};
    }

    // A frame: the whole screen, or only the part the marks since the last frame cover, drawn over
    // the frame before. GTK then redraws only what differs from its last frame.
    void draw(GtkSnapshot* snapshot) {
        drawing = true;
        auto window = keyWindow();
        bool launching = !window;
        if (window && window->isHidden()) window.reset();
        if (window) window->layoutIfNeeded();
        auto* area = reinterpret_cast<ScreenArea*>(this->area);
        Rect screen{0, 0, double(area->width), double(area->height)};
        // In part only when the marks lie in regions, over a frame of this same window.
        auto changed = whole && window && drawnWindow.lock() == window ? DisplayMark::damage() : std::nullopt;
        Rect marked = changed ? pixelsOf(*changed, options.scale, screen.width(), screen.height()) : Rect{};
        Rect pixels = partPixels.unionWith(marked);
        if (changed && pixels.width() * pixels.height() <= kMostDrawnInPart * screen.width() * screen.height()) {
            if (!marked.isEmpty()) {
                if (part) gsk_render_node_unref(part);
                part = paintNode(pixels, window, launching, options.scale);
                partPixels = pixels;
            }
            lastFramePixels = marked;
        } else {
            clearNodes();
            whole = paintNode(screen, window, launching, options.scale);
            drawnWindow = window;
            lastFramePixels.reset();
        }
        gtk_snapshot_append_node(snapshot, whole);
        if (part) gtk_snapshot_append_node(snapshot, part);
        ++frames;
        if (options.didDisplay) options.didDisplay();
        DisplayMark::clear();
        drawing = false;
        syncTextInput();
    }

    // Points the input method at the field being edited (or at nothing).
    void syncTextInput() {
        auto field = Keyboard::editingField();
        if (field != imField.lock()) {
            gtk_im_context_reset(im);
            imField = field;
            if (field) describeField(im, *field);
        }
        if (field && !imFocused) gtk_im_context_focus_in(im);
        if (!field && imFocused) gtk_im_context_focus_out(im);
        imFocused = static_cast<bool>(field);
        if (field) {
            Rect b = field->bounds();
            Point o = field->convertPointToView(b.origin, nullptr);
            double s = options.scale;
            GdkRectangle where{static_cast<int>(o.x * s), static_cast<int>(o.y * s), static_cast<int>(b.width() * s),
                               static_cast<int>(b.height() * s)};
            gtk_im_context_set_cursor_location(im, &where);
        }
    }

    bool keyPressed(guint keyval, GdkModifierType state) {
        bool control = state & GDK_CONTROL_MASK, shift = state & GDK_SHIFT_MASK;
        bool handled = false;
        switch (keyval) {
        case GDK_KEY_BackSpace: handled = Keyboard::deleteBackward(); break;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: handled = Keyboard::returnKey(); break;
        case GDK_KEY_Tab:
        case GDK_KEY_KP_Tab:
        case GDK_KEY_ISO_Left_Tab: handled = Keyboard::tab(shift || keyval == GDK_KEY_ISO_Left_Tab); break;
        case GDK_KEY_v:
        case GDK_KEY_V:
            if (control) handled = paste();
            break;
        case GDK_KEY_a:
        case GDK_KEY_A:
            if (control) handled = Keyboard::selectAll();
            break;
        case GDK_KEY_Insert:
        case GDK_KEY_KP_Insert:
            if (shift) handled = paste();
            break;
        default: break;
        }
        if (handled) inputHandled();
        return handled;
    }

    bool paste() {
        if (!Keyboard::editingField()) return false;
        gdk_clipboard_read_text_async(gtk_widget_get_clipboard(area), cancellable, &Impl::pasteRead, this);
        return true;
    }

    static void pasteRead(GObject* clipboard, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(clipboard), result, &error);
        if (error) {
            // Cancelled: the window has gone, and `data` with it.
            g_error_free(error);
            return;
        }
        if (text) {
            Keyboard::paste(text);
            g_free(text);
        }
        static_cast<Impl*>(data)->inputHandled();
    }

    void preeditChanged() {
        char* text = nullptr;
        gtk_im_context_get_preedit_string(im, &text, nullptr, nullptr);
        Keyboard::setMarkedText(text && *text ? std::optional<std::string>(text) : std::nullopt);
        g_free(text);
        inputHandled();
    }
};

ScreenWindow::ScreenWindow(ScreenWindowOptions options) : impl_(std::make_unique<Impl>()) {
    Impl* d = impl_.get();
    if (options.scale == 0) options.scale = scaleSetting();
    if (options.scale != 2) options.scale = 1;
    if (options.title.empty()) options.title = bundleDisplayName();
    d->options = std::move(options);
    d->cancellable = g_cancellable_new();

    d->window = gtk_window_new();
    g_object_ref_sink(d->window);
    gtk_window_set_title(GTK_WINDOW(d->window), d->options.title.c_str());
    gtk_window_set_resizable(GTK_WINDOW(d->window), FALSE);
    g_signal_connect(d->window, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer data) -> gboolean {
                         auto* self = static_cast<Impl*>(data);
                         if (self->options.closeRequested) self->options.closeRequested();
                         return TRUE;
                     }),
                     d);

    d->area = GTK_WIDGET(g_object_new(screen_area_get_type(), nullptr));
    auto* area = reinterpret_cast<ScreenArea*>(d->area);
    Size screen = Screen::mainScreen().bounds().size;
    area->width = static_cast<int>(screen.width * d->options.scale);
    area->height = static_cast<int>(screen.height * d->options.scale);
    area->painter = d;
    area->paint = [](void* painter, GtkSnapshot* snapshot) { static_cast<Impl*>(painter)->draw(snapshot); };
    gtk_widget_set_focusable(d->area, TRUE);
    gtk_window_set_child(GTK_WINDOW(d->window), d->area);

    // One finger: the primary button.
    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(+[](GtkGestureDrag*, double x, double y, gpointer data) {
                         auto* self = static_cast<Impl*>(data);
                         gtk_widget_grab_focus(self->area);
                         self->dragStart = self->toPoints(x, y);
                         self->finger(&Window::touchDown, 0, 0);
                     }),
                     d);
    g_signal_connect(drag, "drag-update", G_CALLBACK(+[](GtkGestureDrag*, double dx, double dy, gpointer data) {
                         static_cast<Impl*>(data)->finger(&Window::touchMoved, dx, dy);
                     }),
                     d);
    g_signal_connect(drag, "drag-end", G_CALLBACK(+[](GtkGestureDrag*, double dx, double dy, gpointer data) {
                         static_cast<Impl*>(data)->finger(&Window::touchUp, dx, dy);
                     }),
                     d);
    gtk_widget_add_controller(d->area, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* motion = gtk_event_controller_motion_new();
    g_signal_connect(motion, "motion", G_CALLBACK(+[](GtkEventControllerMotion*, double x, double y, gpointer data) {
                         auto* self = static_cast<Impl*>(data);
                         self->pointer = self->toPoints(x, y);
                     }),
                     d);
    gtk_widget_add_controller(d->area, motion);

    GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    g_signal_connect(
        scroll, "scroll", G_CALLBACK(+[](GtkEventControllerScroll* c, double dx, double dy, gpointer data) -> gboolean {
            auto* self = static_cast<Impl*>(data);
            // A wheel turns in notches; a touchpad reports the distance in pixels.
            double k = gtk_event_controller_scroll_get_unit(c) == GDK_SCROLL_UNIT_WHEEL ? kPointsPerWheelStep
                                                                                        : 1 / self->options.scale;
            auto w = keyWindow();
            bool scrolled = w && w->scrollWheel(self->pointer, {dx * k, dy * k});
            self->inputHandled();
            return scrolled;
        }),
        d);
    gtk_widget_add_controller(d->area, scroll);

    // Keys reach the input method first; what it does not take (editing keys) comes as key-pressed.
    d->im = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(d->im, d->area);
    g_signal_connect(d->im, "commit", G_CALLBACK(+[](GtkIMContext*, char* text, gpointer data) {
                         Keyboard::insertText(text);
                         static_cast<Impl*>(data)->inputHandled();
                     }),
                     d);
    g_signal_connect(d->im, "preedit-changed",
                     G_CALLBACK(+[](GtkIMContext*, gpointer data) { static_cast<Impl*>(data)->preeditChanged(); }), d);
    g_signal_connect(d->im, "preedit-end",
                     G_CALLBACK(+[](GtkIMContext*, gpointer data) { static_cast<Impl*>(data)->preeditChanged(); }), d);
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), d->im);
    g_signal_connect(
        keys, "key-pressed",
        G_CALLBACK(+[](GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) -> gboolean {
            return static_cast<Impl*>(data)->keyPressed(keyval, state);
        }),
        d);
    gtk_widget_add_controller(d->area, keys);

    DisplayMark::setObserver([d] {
        if (!d->drawing) gtk_widget_queue_draw(d->area);
    });
}

ScreenWindow::~ScreenWindow() {
    Impl* d = impl_.get();
    DisplayMark::setObserver(nullptr);
    if (d->surface) g_signal_handlers_disconnect_by_data(d->surface, d);
    Screen::setVisible(true);
    reinterpret_cast<ScreenArea*>(d->area)->paint = nullptr;
    d->clearNodes();
    g_cancellable_cancel(d->cancellable);
    g_object_unref(d->cancellable);
    gtk_im_context_set_client_widget(d->im, nullptr);
    g_signal_handlers_disconnect_by_data(d->im, d);
    g_object_unref(d->im);
    g_signal_handlers_disconnect_by_data(d->window, d);
    gtk_window_destroy(GTK_WINDOW(d->window));
    g_object_unref(d->window);
}

void ScreenWindow::present() {
    Impl* d = impl_.get();
    gtk_window_present(GTK_WINDOW(d->window));
    gtk_widget_grab_focus(d->area);
    DisplayMark::set();
    if (d->surface) return;
    // Minimised or unmapped, the screen cannot be seen: what only moves for the eye (a banner) waits.
    d->surface = gtk_native_get_surface(GTK_NATIVE(d->window));
    auto seen = +[](GObject* object, GParamSpec*, gpointer) {
        auto* surface = GDK_SURFACE(object);
        bool minimised = gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED;
        Screen::setVisible(gdk_surface_get_mapped(surface) && !minimised);
    };
    g_signal_connect(d->surface, "notify::mapped", G_CALLBACK(seen), d);
    g_signal_connect(d->surface, "notify::state", G_CALLBACK(seen), d);
}

double ScreenWindow::scaleSetting() {
    std::string name = ProgramIdentity::environmentName("WINDOW_SCALE");
    std::string value = Settings::value("WindowScale", name, "1");
    if (value == "1" || value == "2") return value == "2" ? 2 : 1;
    Log::warning(name + " is 1 or 2, not \"" + value + "\": the window is drawn at 1");
    return 1;
}

double ScreenWindow::scale() const { return impl_->options.scale; }

GtkWidget* ScreenWindow::gtkWindow() const { return impl_->window; }

long ScreenWindow::framesDrawn() const { return impl_->frames; }

std::optional<Rect> ScreenWindow::lastFramePixels() const { return impl_->lastFramePixels; }

}  // namespace platform
