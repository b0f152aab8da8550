#include <gtest/gtest.h>

#include "platform/qt/QtApplication.h"

namespace {

// The export cases show the editor's widgets, which need the widget application; the drawing, script and input
// cases would otherwise make the plain one first (text and image code asks for any application), after which
// the widget application can no longer be made. The program therefore makes the widget application before any
// case, as the editor's entry does, so the cases pass in any order and in one process.
class WidgetApplication : public ::testing::Environment {
 public:
  void SetUp() override { Platform::QtApplication::ensureWidgets(); }
};

[[maybe_unused]] ::testing::Environment* const widgetApplication =
    ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace
