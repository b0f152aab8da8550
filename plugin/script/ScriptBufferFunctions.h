#pragma once

#include <memory>
#include <string>

#include "platform/lua/LuaLibrary.h"

namespace Media {
class ImageBuffer;
}  // namespace Media

namespace Plugin {

class LuaInstance;

// The functions of "obj" that read pixels, copy and clear images between named buffers ("object",
// "framebuffer", "tempbuffer", "cache:<name>", and "image:<path>" as a copy source) and run the script's own
// pixel and compute shaders over them.
class ScriptBufferFunctions {
 public:
  static int pixeloption(LuaInstance& instance, Platform::LuaState* state);
  static int getpixel(LuaInstance& instance, Platform::LuaState* state);
  static int copybuffer(LuaInstance& instance, Platform::LuaState* state);
  static int clearbuffer(LuaInstance& instance, Platform::LuaState* state);
  static int pixelshader(LuaInstance& instance, Platform::LuaState* state);
  static int computeshader(LuaInstance& instance, Platform::LuaState* state);

  // The picture of an image file through the image cache (or the image reader), null when it cannot be read.
  static std::shared_ptr<Media::ImageBuffer> loadImageFile(const std::wstring& path);
  // Y, Cb, Cr and A on the 0..4096 scale of 8-bit R, G, B, A.
  static void toYCbCr(int r, int g, int b, int a, int out[4]);
};

}  // namespace Plugin
