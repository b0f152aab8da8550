/*
 * Finds top-level windows by exact title and asks for each to be raised and activated. Under the
 * xcb platform it walks every top-level window on the X server through the toolkit's own xcb
 * connection, so windows of other programs count too. It reads each window's UTF-8 name or,
 * failing that, its legacy name, then restacks the window and sends an activation message to the
 * root. On any other platform only the toolkit's own windows are seen. raiseWindowsTitledLike
 * finds a window's title by its native identifier and passes that identifier as the one to skip,
 * so the window itself is not raised.
 */
#include "platform/qt/QtWindowRaise.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Platform {
namespace {

// The only-if-exists flag is 0, so the server creates the atom if it does not exist yet. A failed
// round trip gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  // xcb allocates replies with malloc and the caller frees them; std::free of a null reply does
  // nothing.
  std::free(reply);
  return result;
}

// The length argument counts 32-bit units, so at most 4096 bytes are read and a longer name is cut
// off. Only 8-bit values count as text; a missing property or any other format gives an empty
// string.
std::string property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr);
  std::string result;
  if (reply && reply->format == 8)
    result.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  std::free(reply);
  return result;
}

// Top-level windows: the window manager's client list, or the root's children when there is no manager.
std::vector<xcb_window_t> topLevelWindows(xcb_connection_t* connection, xcb_window_t root) {
  std::vector<xcb_window_t> windows;
  xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
  if (clientList != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
      auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
      // The value length is in bytes, so dividing by 4 gives the number of 32-bit window ids: 12
      // bytes give 3 windows.
      windows.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
  }
  // A client list that is absent, unreadable or empty falls back to the root's children.
  if (!windows.empty()) return windows;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
  if (tree) {
    auto* children = xcb_query_tree_children(tree);
    windows.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
  }
  return windows;
}

int raiseX11(const std::string& title, uintptr_t except) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return 0;
  // Only the first screen's root window is searched.
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
  xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
  xcb_atom_t activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
  int raised = 0;
  for (xcb_window_t window : topLevelWindows(connection, root)) {
    // The window passed as except is skipped, so the caller's own window stays where it is.
    if (window == except) continue;
    std::string name = property(connection, window, netName, utf8);
    if (name.empty()) name = property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    // Titles must match byte for byte; the UTF-8 name takes precedence and the legacy name is used
    // only when the UTF-8 one is empty.
    if (name != title) continue;
    // Stacking works without a window manager; the activation request is how a manager is asked.
    uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindow;
    message.data.data32[0] = 2;  // from a pager-like source: managers honour it
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    ++raised;
  }
  // The requests are only queued until this flush sends them. The count is of windows asked to
  // rise, not of windows a manager actually raised.
  xcb_flush(connection);
  return raised;
}

}  // namespace

// An empty title matches nothing and returns 0. The platform name chooses between the X11 search
// and the toolkit's own window list.
int raiseWindowsTitled(const std::string& utf8Title, uintptr_t except) {
  if (utf8Title.empty()) return 0;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return raiseX11(utf8Title, except);
  // Elsewhere only this program's own windows can be brought forward.
  int raised = 0;
  // fromStdString decodes the bytes as UTF-8, which matches how the title is passed in.
  QString title = QString::fromStdString(utf8Title);
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    // winId() would create a native window for one that has none; such a window is not on screen anyway.
    if (!window->handle() || window->winId() == except || window->title() != title) continue;
    window->raise();
    window->requestActivate();
    ++raised;
  }
  return raised;
}

// Only windows this program created can be found here. The loop stops at the first window with the
// identifier, and that identifier is passed on as except so the window is not raised itself.
void raiseWindowsTitledLike(uintptr_t window) {
  for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
    if (candidate->handle() && candidate->winId() == window) {
      raiseWindowsTitled(candidate->title().toStdString(), window);
      return;
    }
  }
}

}  // namespace Platform
