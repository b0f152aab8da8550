#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace Window {

class WindowClient;

// The placement of the docked windows in the five dock areas (0 left, 1 right, 2 top, 3 bottom, 4 centre): the
// layout pass that turns the stored fractions of the visible windows into a gap-free tiling, making room for a
// window about to be shown, and the moves of the placement menu. Works on the window service's client list (in
// its order); the caller repaints.
class DockLayout {
 public:
  // A rectangle of fractions of the layout extent.
  struct Bounds {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool degenerate() const { return right <= left || bottom <= top; }
  };

  // Repairs every client's fractions (a left or top above 0.999 or below 0, a right or bottom above 1 or below
  // its left or top, a value that is no number, an area that is none of the five), then lays out the areas in
  // order; the fractions of the visible clients are rewritten to the tiling.
  static void layoutClients(const std::vector<WindowClient*>& clients);
  // Frees room for a hidden client that is about to be shown: in its area when the area has windows, else a
  // band of its size on its side of everything.
  static void makeRoomForClient(const std::vector<WindowClient*>& clients, WindowClient& client);

  // The visible clients of an area, in list order; and sorted for the move items (by top for the left and
  // right areas, by left for the others).
  static std::vector<WindowClient*> getAreaClients(const std::vector<WindowClient*>& clients, int32_t area);
  static std::vector<WindowClient*> getAreaClientsInOrder(const std::vector<WindowClient*>& clients, int32_t area);
  // The bounding rectangle of the visible clients for which the predicate holds ((0, 0, 0, 0) for none).
  static Bounds getClientBounds(const std::vector<WindowClient*>& clients,
                                const std::function<bool(const WindowClient&)>& predicate);

  // The moves of the placement menu (the caller runs the layout after them): to the start or the end of its
  // area keeping its size, or exchanging places with its neighbour in move order (-1 before, +1 after).
  static void moveToFirst(const std::vector<WindowClient*>& clients, WindowClient& client);
  static void moveToLast(const std::vector<WindowClient*>& clients, WindowClient& client);
  static void moveBy(const std::vector<WindowClient*>& clients, WindowClient& client, int step);

  // The left and right areas stack their windows vertically, the others horizontally.
  static bool stacksVertically(int32_t area) { return area == 0 || area == 1; }
};

}  // namespace Window
