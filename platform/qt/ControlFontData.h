#pragma once

#include <QFont>

#include "platform/qt/ControlFont.h"

namespace Platform {

// The toolkit's side of a ControlFont, for the platform classes that apply it to their widgets.
struct ControlFont::Data {
  QFont font;
};

}  // namespace Platform
