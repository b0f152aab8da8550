#include "platform/qt/VirtualKey.h"

#include <gtest/gtest.h>

#include <Qt>

#include "platform/qt/QtApplication.h"

using Platform::VirtualKey;

// The codes the shortcut file stores: named keys, letters, digits and function keys by their fixed codes,
// the numeric keypad by its own, punctuation (shifted or not) by the key that types it on a US layout.
TEST(VirtualKeyTest, ToolkitKeysMapToTheStoredKeyCodes) {
  Platform::QtApplication::ensure();
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int code;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, 0x41},           {Qt::Key_Z, Qt::ShiftModifier, 0x5A},
      {Qt::Key_5, Qt::NoModifier, 0x35},           {Qt::Key_Percent, Qt::ShiftModifier, 0x35},
      {Qt::Key_5, Qt::KeypadModifier, 0x65},       {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
      {Qt::Key_Plus, Qt::ShiftModifier, 0xBB},     {Qt::Key_Equal, Qt::NoModifier, 0xBB},
      {Qt::Key_Question, Qt::ShiftModifier, 0xBF}, {Qt::Key_BracketLeft, Qt::NoModifier, 0xDB},
      {Qt::Key_F1, Qt::NoModifier, 0x70},          {Qt::Key_F12, Qt::NoModifier, 0x7B},
      {Qt::Key_Return, Qt::NoModifier, 0x0D},      {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
      {Qt::Key_Backtab, Qt::ShiftModifier, 0x09},  {Qt::Key_Left, Qt::NoModifier, 0x25},
      {Qt::Key_Delete, Qt::NoModifier, 0x2E},      {Qt::Key_Control, Qt::ControlModifier, 0x11},
      {Qt::Key_Alt, Qt::AltModifier, 0x12},        {Qt::Key_Escape, Qt::NoModifier, 0x1B},
      {Qt::Key_Eacute, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qtKey);
    EXPECT_EQ(VirtualKey::fromQt(c.qtKey, static_cast<uint32_t>(c.modifiers.toInt()), 0), c.code);
    if (c.code != 0 && c.qtKey != Qt::Key_Enter) {
      EXPECT_EQ(VirtualKey::fromQt(VirtualKey::toQt(c.code), VirtualKey::toQtModifiers(c.code), 0), c.code);
    }
  }
}

// Synthetic input types every key of the numeric keypad as its own code, apart from the main keyboard's keys
// that share its Qt keys; 0x6C (the separator) comes from the keypad's comma of some layouts.
TEST(VirtualKeyTest, KeypadCodesAreTypedWithTheKeypadFlag) {
  Platform::QtApplication::ensure();
  struct Case {
    int code;
    int qtKey;
    int mainKeyboardCode;  // the same Qt key without the flag
  };
  const Case cases[] = {
      {VirtualKey::Numpad0, Qt::Key_0, '0'},           {VirtualKey::Numpad0 + 9, Qt::Key_9, '9'},
      {VirtualKey::Multiply, Qt::Key_Asterisk, '8'},   {VirtualKey::Add, Qt::Key_Plus, 0xBB},
      {VirtualKey::Separator, Qt::Key_Comma, 0xBC},    {VirtualKey::Subtract, Qt::Key_Minus, 0xBD},
      {VirtualKey::Decimal, Qt::Key_Period, 0xBE},     {VirtualKey::Divide, Qt::Key_Slash, 0xBF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(VirtualKey::toQt(c.code), c.qtKey);
    EXPECT_EQ(VirtualKey::toQtModifiers(c.code), static_cast<uint32_t>(Qt::KeypadModifier));
    EXPECT_EQ(VirtualKey::fromQt(c.qtKey, VirtualKey::toQtModifiers(c.code), 0), c.code);
    EXPECT_EQ(VirtualKey::fromQt(c.qtKey, 0, 0), c.mainKeyboardCode);
  }
  EXPECT_EQ(VirtualKey::toQtModifiers('0'), 0u);
  EXPECT_EQ(VirtualKey::toQtModifiers(VirtualKey::F1), 0u);
}

TEST(VirtualKeyTest, KeyStatesFollowPressesReleasesAndModifiers) {
  VirtualKey::releaseAll();
  VirtualKey::setDown(0x41, true);
  VirtualKey::setModifiers(static_cast<uint32_t>(Qt::ShiftModifier | Qt::ControlModifier));
  EXPECT_TRUE(VirtualKey::isDown(0x41));
  EXPECT_TRUE(VirtualKey::isDown(VirtualKey::Shift));
  EXPECT_TRUE(VirtualKey::isDown(VirtualKey::Control));
  EXPECT_FALSE(VirtualKey::isDown(VirtualKey::Menu));
  VirtualKey::setModifiers(0);
  VirtualKey::setDown(0x41, false);
  EXPECT_FALSE(VirtualKey::isDown(0x41));
  EXPECT_FALSE(VirtualKey::isDown(VirtualKey::Shift));
  EXPECT_FALSE(VirtualKey::isDown(0x1000));  // out of range codes are never down
}
