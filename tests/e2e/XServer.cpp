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
  if (pipe(fds) != 0) {
    error_ = "pipe failed";
    return;
  }
  ChildProgram::Options options;
  options.argv = {"Xvfb", "-displayfd", "3", "-screen", "0",
                  std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24", "-nolisten", "tcp", "-noreset"};
  options.outputFile = outputFile;
  options.passDescriptor = fds[1];
  server_ = std::make_unique<ChildProgram>(options);
  close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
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
  if (xcb_connection_has_error(connection_)) {
    error_ = "cannot connect to " + name;
    return;
  }
  display_ = name;
}

XServer::~XServer() {
  if (connection_) xcb_disconnect(connection_);
  if (server_ && server_->running()) {
    server_->signal(SIGTERM);
    if (!server_->wait(std::chrono::seconds(5))) server_->signal(SIGKILL);
  }
}

void XServer::kill() {
  if (connection_) xcb_disconnect(connection_);
  connection_ = nullptr;
  display_.clear();
  if (!server_) return;
  server_->signal(SIGKILL);
  server_->wait(std::chrono::seconds(10));
}

ScreenShot XServer::capture() const {
  ScreenShot shot;
  if (display_.empty()) return shot;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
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
    for (uint32_t& p : shot.pixels) p &= 0xffffff;
  }
  std::free(reply);
  return shot;
}

}  // namespace kvtest
