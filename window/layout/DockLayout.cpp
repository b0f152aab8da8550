/*
 * Places the docked windows by editing each client's left, top, right and bottom fractions in
 * place. layoutClients is the core pass: it repairs the fractions, then carves the unit square
 * area by area, gives each side area a strip sized by its windows' old extent against that of the
 * later areas, and splits the strip among the area's windows by their old sizes. makeRoomForClient
 * and the moves only shift fractions, and each move that changes anything ends with layoutClients.
 */
#include "window/layout/DockLayout.h"

#include <algorithm>
#include <cmath>

#include "window/WindowClient.h"

namespace Window {
namespace {

// The union of the given rectangles; an empty list leaves all four values at 0.
DockLayout::Bounds boundsOf(const std::vector<WindowClient*>& clients) {
  DockLayout::Bounds bounds;
  bool first = true;
  for (const WindowClient* c : clients) {
    if (first) {
      bounds = {c->left, c->top, c->right, c->bottom};
      first = false;
      continue;
    }
    bounds.left = std::min<double>(bounds.left, c->left);
    bounds.top = std::min<double>(bounds.top, c->top);
    bounds.right = std::max<double>(bounds.right, c->right);
    bounds.bottom = std::max<double>(bounds.bottom, c->bottom);
  }
  return bounds;
}

// A stored value that is no number counts as 0.
float finite(float value) { return std::isnan(value) ? 0.0f : value; }

// Example: left 1.2, top -0.1, right NaN and bottom 0.5 become 0.999, 0, 0.999 (NaN counts as 0,
// then is raised to the left) and 0.5.
void clamp(WindowClient& c) {
  const float left = finite(c.left), top = finite(c.top), right = finite(c.right), bottom = finite(c.bottom);
  c.left = left > 0.999f ? 0.999f : std::max(left, 0.0f);
  c.top = top > 0.999f ? 0.999f : std::max(top, 0.0f);
  c.right = right > 1.0f ? 1.0f : std::max(right, c.left);
  c.bottom = bottom > 1.0f ? 1.0f : std::max(bottom, c.top);
  // A window of no known area would never be laid out (and would cover the others): it goes to the centre.
  if (c.area < 0 || c.area > 4) c.area = 4;
}

}  // namespace

std::vector<WindowClient*> DockLayout::getAreaClients(const std::vector<WindowClient*>& clients, int32_t area) {
  std::vector<WindowClient*> result;
  for (WindowClient* c : clients)
    if (!c->isHidden() && c->area == area) result.push_back(c);
  return result;
}

std::vector<WindowClient*> DockLayout::getAreaClientsInOrder(const std::vector<WindowClient*>& clients, int32_t area) {
  std::vector<WindowClient*> result = getAreaClients(clients, area);
  const bool vertical = stacksVertically(area);
  std::stable_sort(result.begin(), result.end(), [vertical](const WindowClient* p, const WindowClient* q) {
    return vertical ? p->top < q->top : p->left < q->left;
  });
  return result;
}

DockLayout::Bounds DockLayout::getClientBounds(const std::vector<WindowClient*>& clients,
                                               const std::function<bool(const WindowClient&)>& predicate) {
  std::vector<WindowClient*> chosen;
  for (WindowClient* c : clients)
    if (!c->isHidden() && predicate(*c)) chosen.push_back(c);
  return boundsOf(chosen);
}

void DockLayout::layoutClients(const std::vector<WindowClient*>& clients) {
  for (WindowClient* c : clients) clamp(*c);
  // free is the part of the unit square not yet given to an area; areas 0 to 3 each cut a strip
  // off one side of it and the centre takes what is left.
  Bounds free{0, 0, 1, 1};
  for (int32_t area = 0; area <= 4; ++area) {
    std::vector<WindowClient*> inArea = getAreaClients(clients, area);
    if (inArea.empty()) continue;
    Bounds a = boundsOf(inArea);
    // An area whose windows cover no area still gets a tiny share rather than none, so its windows
    // are placed.
    if (a.degenerate()) a = {0, 0, 0.001, 0.001};
    // b spans the visible windows of all later areas; when it is empty the current area takes all
    // of the free extent.
    Bounds b = getClientBounds(clients, [area](const WindowClient& c) { return c.area > area; });
    if (b.degenerate()) b = {};

    Bounds strip = free;
    const bool across = area == 0 || area == 1;  // left and right cut widths, top and bottom heights
    const double freeExtent = across ? free.right - free.left : free.bottom - free.top;
    const double aExtent = std::max(across ? a.right - a.left : a.bottom - a.top, 0.0);
    const double bExtent = std::max(across ? b.right - b.left : b.bottom - b.top, 0.0);
    // share = free extent × a / (a + b). Example: free width 1, left windows spanning 0 to 0.2 and
    // later areas spanning 0.2 to 1 give 1 × 0.2 / 1.0 = 0.2, so the left strip is 0 to 0.2 and
    // free then starts at 0.2.
    const double share = bExtent == 0 ? freeExtent : static_cast<float>(freeExtent * aExtent / (aExtent + bExtent));
    switch (area) {
      case 0:
        strip.right = static_cast<float>(free.left + share);
        free.left = strip.right;
        break;
      case 1:
        strip.left = static_cast<float>(free.right - share);
        free.right = strip.left;
        break;
      case 2:
        strip.bottom = static_cast<float>(free.top + share);
        free.top = strip.bottom;
        break;
      case 3:
        strip.top = static_cast<float>(free.bottom - share);
        free.bottom = strip.top;
        break;
      // The centre keeps the whole remaining free rectangle as its strip.
      default: break;
    }

    // Distribution along the stacking axis, in order of each window's position (start + end).
    const bool vertical = stacksVertically(area);
    std::stable_sort(inArea.begin(), inArea.end(), [vertical](const WindowClient* p, const WindowClient* q) {
      return vertical ? p->top + p->bottom < q->top + q->bottom : p->left + p->right < q->left + q->right;
    });
    // Each window's old size along the axis, at least 0.001, weights its part of the strip.
    // Example: heights 0.3 and 0.1 in a strip from 0 to 1 become 0 to 0.75 and 0.75 to 1.
    double total = 0;
    for (const WindowClient* c : inArea)
      total += std::max(static_cast<double>(vertical ? c->bottom - c->top : c->right - c->left), 0.001);
    const double start = vertical ? strip.top : strip.left;
    const double extent = vertical ? strip.bottom - strip.top : strip.right - strip.left;
    double running = 0;
    for (WindowClient* c : inArea) {
      const double size = std::max(static_cast<double>(vertical ? c->bottom - c->top : c->right - c->left), 0.001);
      c->left = static_cast<float>(strip.left);
      c->top = static_cast<float>(strip.top);
      c->right = static_cast<float>(strip.right);
      c->bottom = static_cast<float>(strip.bottom);
      const float first = static_cast<float>(start + running * extent / total);
      running += size;
      const float last = static_cast<float>(start + running * extent / total);
      if (vertical) {
        c->top = first;
        c->bottom = last;
      } else {
        c->left = first;
        c->right = last;
      }
    }
  }
}

void DockLayout::makeRoomForClient(const std::vector<WindowClient*>& clients, WindowClient& client) {
  clamp(client);
  const std::vector<WindowClient*> inArea = getAreaClients(clients, client.area);
  // inArea holds only visible clients; the client first takes their union's cross extent so it
  // lines up with them.
  if (!inArea.empty()) {
    const Bounds u = boundsOf(inArea);
    const bool vertical = stacksVertically(client.area);
    if (vertical) {
      client.left = static_cast<float>(u.left);
      client.right = static_cast<float>(u.right);
    } else {
      client.top = static_cast<float>(u.top);
      client.bottom = static_cast<float>(u.bottom);
    }
    const double uStart = vertical ? u.top : u.left, uEnd = vertical ? u.bottom : u.right;
    const double length = std::max(uEnd - uStart, 0.001);
    const double size =
        std::max(static_cast<double>(vertical ? client.bottom - client.top : client.right - client.left), 0.001);
    // k shrinks each window toward the union's start or end, whichever side of the client's centre
    // its midpoint lies on, opening a gap of the client's size. Example: union 0 to 1, client 0.25
    // long centred at 0.5 gives k = 0.75; a window 0 to 0.5 becomes 0 to 0.375 and one 0.5 to 1
    // becomes 0.625 to 1.
    const double k = (length - size) / length;
    // A client at least as long as the whole area leaves the others untouched.
    if (k <= 0) return;
    const double centre = vertical ? (client.top + client.bottom) / 2.0 : (client.left + client.right) / 2.0;
    for (WindowClient* c : inArea) {
      float& first = vertical ? c->top : c->left;
      float& last = vertical ? c->bottom : c->right;
      const double anchor = (first + last) / 2.0 < centre ? uStart : uEnd;
      first = static_cast<float>((first - anchor) * k + anchor);
      last = static_cast<float>((last - anchor) * k + anchor);
    }
    return;
  }
  // With the area empty, every visible window is squeezed away from the client's side by its width
  // or height; for the left area and width 0.2, a left of 0 becomes 0.2 and a right of 1 stays 1.
  // The centre makes no room.
  const double width = std::max(static_cast<double>(client.right - client.left), 0.001);
  const double height = std::max(static_cast<double>(client.bottom - client.top), 0.001);
  auto scale = [](float& value, double towards, double factor) {
    value = static_cast<float>((value - towards) * factor + towards);
  };
  for (WindowClient* c : clients) {
    if (c->isHidden()) continue;
    switch (client.area) {
      case 0:  // a band on the left: everything moves toward the right edge
        scale(c->left, 1, 1 - width);
        scale(c->right, 1, 1 - width);
        break;
      case 1:
        scale(c->left, 0, 1 - width);
        scale(c->right, 0, 1 - width);
        break;
      case 2:
        scale(c->top, 1, 1 - height);
        scale(c->bottom, 1, 1 - height);
        break;
      case 3:
        scale(c->top, 0, 1 - height);
        scale(c->bottom, 0, 1 - height);
        break;
      default: break;
    }
  }
}

// Windows that start before the client are pushed forward by its size and the client is put at the
// union's start; the layout pass then sorts the area by midpoint and retiles it. Fewer than two
// windows change nothing.
void DockLayout::moveToFirst(const std::vector<WindowClient*>& clients, WindowClient& client) {
  const std::vector<WindowClient*> inArea = getAreaClients(clients, client.area);
  if (inArea.size() < 2) return;
  const Bounds u = boundsOf(inArea);
  const float w = client.right - client.left, h = client.bottom - client.top;
  for (WindowClient* c : inArea) {
    if (c == &client) continue;
    if (c->left < client.left) {
      c->left += w;
      c->right += w;
    }
    if (c->top < client.top) {
      c->top += h;
      c->bottom += h;
    }
  }
  client.left = static_cast<float>(u.left);
  client.top = static_cast<float>(u.top);
  client.right = client.left + w;
  client.bottom = client.top + h;
  layoutClients(clients);
}

// Mirror of moveToFirst: windows ending after the client move back by its size and the client ends
// at the union's end.
void DockLayout::moveToLast(const std::vector<WindowClient*>& clients, WindowClient& client) {
  const std::vector<WindowClient*> inArea = getAreaClients(clients, client.area);
  if (inArea.size() < 2) return;
  const Bounds u = boundsOf(inArea);
  const float w = client.right - client.left, h = client.bottom - client.top;
  for (WindowClient* c : inArea) {
    if (c == &client) continue;
    if (c->right > client.right) {
      c->left -= w;
      c->right -= w;
    }
    if (c->bottom > client.bottom) {
      c->top -= h;
      c->bottom -= h;
    }
  }
  client.right = static_cast<float>(u.right);
  client.bottom = static_cast<float>(u.bottom);
  client.left = client.right - w;
  client.top = client.bottom - h;
  layoutClients(clients);
}

// Swaps the whole rectangles of the client and its neighbour in move order, then retiles; a step
// past either end, or a client not visible in its area, does nothing. Example: order A, B, C with
// step -1 on C swaps C and B.
void DockLayout::moveBy(const std::vector<WindowClient*>& clients, WindowClient& client, int step) {
  const std::vector<WindowClient*> order = getAreaClientsInOrder(clients, client.area);
  const auto found = std::find(order.begin(), order.end(), &client);
  if (order.size() < 2 || found == order.end()) return;
  const ptrdiff_t index = (found - order.begin()) + step;
  if (index < 0 || index >= static_cast<ptrdiff_t>(order.size())) return;
  WindowClient& other = *order[static_cast<size_t>(index)];
  std::swap(client.left, other.left);
  std::swap(client.top, other.top);
  std::swap(client.right, other.right);
  std::swap(client.bottom, other.bottom);
  layoutClients(clients);
}

}  // namespace Window
