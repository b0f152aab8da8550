/*
 * Starts a private Xvfb that reports its display number through a pipe, then opens one xcb
 * connection to it that reads the screen back and lists the top-level windows. display_ is set
 * only once that connection works, so capture and shownWindows return empty results whenever it is
 * empty, including after kill, which also clears it. The destructor and kill both end the server:
 * the destructor politely first, kill at once.
 */
#include "e2e/XServer.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kvtest {

XServer::XServer(const std::string& outputFile) {
  // The server writes its display number to descriptor 3 once it listens: no guessing of free numbers, so
  // tests running side by side never meet.
  int fds[2];
  // On failure display_ stays empty and no server is started.
  if (pipe(fds) != 0) {
    error_ = "pipe failed";
    return;
  }
  ChildProgram::Options options;
  options.argv = {"Xvfb", "-displayfd", "3", "-screen", "0",
                  std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-nolisten", "tcp", "-noreset"};
  options.outputFile = outputFile;
  // The write end goes to the child; the argv tells Xvfb to write its number on descriptor 3.
  options.passDescriptor = fds[1];
  server_ = std::make_unique<ChildProgram>(options);
  // With the parent's copy of the write end closed, read sees end of file once the child's copy
  // goes, so a server that dies before writing ends the loop.
  close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  // One byte at a time until a newline, end of file, a read error, a 20-second wait with no data
  // or a server that did not start; a server writing "7\n" gives the name ":7".
  while (server_->started() && poll(&wait, 1, 20000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    error_ = server_->started() ? "Xvfb gave no display number" : "Xvfb could not be started";
    return;
  }
  const std::string name = ":" + number;
  connection_ = xcb_connect(name.c_str(), nullptr);
  // xcb_connect gives a connection object even when it fails, so connection_ is kept for the
  // destructor to disconnect while display_ stays empty.
  if (xcb_connection_has_error(connection_)) {
    error_ = "cannot connect to " + name;
    return;
  }
  display_ = name;
}

XServer::~XServer() {
  if (connection_) xcb_disconnect(connection_);
  // SIGTERM first and up to 5 seconds to exit; only a server still there after that gets SIGKILL.
  if (server_ && server_->running()) {
    server_->signal(SIGTERM);
    if (!server_->wait(std::chrono::seconds(5))) server_->signal(SIGKILL);
  }
}

std::vector<XServer::ShownWindow> XServer::shownWindows() const {
  std::vector<ShownWindow> shown;
  if (display_.empty()) return shown;
  // Interns with only_if_exists set, so a name the server does not know yields XCB_ATOM_NONE
  // instead of a new atom, as does a failed reply.
  const auto atom = [this](const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return value;
  };
  const xcb_atom_t windowType = atom("_NET_WM_WINDOW_TYPE"), tooltipType = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
  if (!tree) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  // The query tree lists children bottom to top in stacking order, which is the order kept in the
  // result.
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    const xcb_window_t window = children[i];
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    // Only viewable windows count: a missing attributes reply or an unmapped window skips the
    // geometry request.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    xcb_get_geometry_reply_t* geometry =
        viewable ? xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr) : nullptr;
    if (!geometry) continue;
    ShownWindow entry;
    // The geometry is relative to the parent, which is the root here, so it is a screen position.
    entry.rect = {geometry->x, geometry->y, geometry->width, geometry->height};
    std::free(geometry);
    xcb_get_property_reply_t* types = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, windowType, XCB_ATOM_ATOM, 0, 16), nullptr);
    if (types && types->format == 32) {
      const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(types));
      // A window is a tooltip if any of its listed types is the tooltip type.
      for (int k = 0; k < xcb_get_property_value_length(types) / 4; ++k) entry.tooltip |= values[k] == tooltipType;
    }
    std::free(types);
    shown.push_back(entry);
  }
  std::free(tree);
  return shown;
}

void XServer::kill() {
  // The connection is closed before the server dies, so the test's side never sees the display go
  // away.
  if (connection_) xcb_disconnect(connection_);
  connection_ = nullptr;
  display_.clear();
  if (!server_) return;
  server_->signal(SIGKILL);
  // The wait's result is ignored; the server is not signalled again.
  server_->wait(std::chrono::seconds(10));
}

ScreenShot XServer::capture() const {
  ScreenShot shot;
  if (display_.empty()) return shot;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  // The whole root window of the first screen, with every plane.
  xcb_get_image_cookie_t cookie = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                                screen->width_in_pixels, screen->height_in_pixels, ~0u);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr);
  if (!reply) return shot;
  const int width = screen->width_in_pixels, height = screen->height_in_pixels;
  // A 24-bit depth screen has 32 bits per pixel, blue in the lowest byte.
  if (reply->depth == 24 && xcb_get_image_data_length(reply) >= width * height * 4) {
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * height);
    std::memcpy(shot.pixels.data(), xcb_get_image_data(reply), shot.pixels.size() * 4);
    // Clears the unused top byte so each pixel is 0xRRGGBB as ScreenShot holds it.
    for (uint32_t& p : shot.pixels) p &= 0xffffff;
  }
  std::free(reply);
  return shot;
}

}  // namespace kvtest
