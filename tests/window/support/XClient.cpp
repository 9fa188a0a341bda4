/*
 * Opens an Xlib connection to the named display and handles top-level windows through it:
 * findWindow walks the root's children for a viewable window whose _NET_WM_PID matches the
 * process, waitForWindow retries that every 50 ms, capture copies a window's pixels into an opaque
 * Picture and requestClose sends it the close message. Construction does not fail; a refused
 * connection leaves display_ null, and the other methods use display_ without checking
 * connected().
 */
#include "tests/window/support/XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <thread>

namespace windowtest {
namespace {

// Only-if-exists interning returns None when no client has made the atom yet, so no window can
// carry it. Xlib hands 32-bit property data back as longs, hence the unsigned long read; -1 means
// no single 32-bit CARDINAL.
long windowPid(Display* d, Window w) {
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom == None) return -1;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32) {
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    // The buffer Xlib allocated is freed even when the checks above reject it.
    if (data) XFree(data);
    return pid;
}

}  // namespace

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XClient::~XClient() {
    if (display_) XCloseDisplay(display_);
}

bool XClient::isMapped(unsigned long window) {
    XWindowAttributes a;
    // IsViewable requires the window and every ancestor to be mapped, and a failed query gives
    // false.
    return XGetWindowAttributes(display_, window, &a) && a.map_state == IsViewable;
}

unsigned long XClient::findWindow(int pid) {
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    // XSync makes the server handle every request already queued on this connection before the
    // tree is read.
    XSync(display_, False);
    unsigned long found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n)) {
        // Only the root's direct children are searched, and the first one that matches ends the
        // loop.
        for (unsigned i = 0; i < n && !found; ++i) {
            if (windowPid(display_, children[i]) == pid && isMapped(children[i])) found = children[i];
        }
        if (children) XFree(children);
    }
    return found;
}

unsigned long XClient::waitForWindow(int pid, double seconds) {
    // A deadline of zero or fewer seconds never enters the loop, so the result is 0 without a
    // search.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (unsigned long found = findWindow(pid)) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

std::shared_ptr<Picture> XClient::capture(unsigned long window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, window, &a)) return nullptr;
    // The whole window is fetched from its own origin at its current size.
    XImage* image = XGetImage(display_, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.width, a.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < a.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            // The low 24 bits of each pixel value are taken as 0xRRGGBB, the layout of a 24-bit
            // TrueColor screen such as XvfbServer starts; alpha is forced to 255, so the picture
            // is opaque and its colours need no premultiplying.
            row[x] = 0xff000000u | static_cast<uint32_t>(p & 0xffffff);
        }
    }
    // Writing the data directly bypasses cairo, so the surface is marked dirty before anything
    // draws from it.
    cairo_surface_mark_dirty(surface);
    XDestroyImage(image);
    return std::make_shared<Picture>(surface);
}

void XClient::requestClose(unsigned long window) {
    // A ClientMessage of type WM_PROTOCOLS with the WM_DELETE_WINDOW atom in its first word is the
    // close request ICCCM defines. With no event mask, XSendEvent delivers it to the client that
    // created the window, and XFlush sends it at once, since nothing else here flushes the
    // connection.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &e);
    XFlush(display_);
}

}  // namespace windowtest
