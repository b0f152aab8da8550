/*
 * Gives drawing tests a fixture that acquires the shared 2-D drawing service in SetUp and releases
 * it in TearDown, so the service stays held for the whole test. The helpers read a DrawSurface as
 * coverage only, printing a row as '#' and '.' or counting covered pixels.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "media/draw/Direct2DService.h"
#include "platform/qt/DrawSurface.h"
#include "system/Service.h"

namespace kvtest {

// Holds the 2-D drawing service for one test.
class Draw2DTest : public ::testing::Test {
 protected:
  void SetUp() override { direct2D = &System::Service<Media::Direct2DService>::acquire(); }
  void TearDown() override { System::Service<Media::Direct2DService>::release(); }
  Media::Direct2DService* direct2D = nullptr;
};

// Only the top byte is compared: 0x81xxxxxx counts as covered, 0x80xxxxxx does not.
inline bool covered(const Platform::DrawSurface& s, int x, int y) { return (s.pixel(x, y) >> 24) > 0x80; }

// The covered pixels of a row as '#' and '.'.
inline std::string row(const Platform::DrawSurface& s, int y, int from, int to) {
  std::string text;
  for (int x = from; x < to; ++x) text += covered(s, x, y) ? '#' : '.';
  return text;
}

inline int coveredCount(const Platform::DrawSurface& s) {
  int count = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) count += covered(s, x, y);
  return count;
}

}  // namespace kvtest
