#pragma once

#include <atomic>
#include <string>

namespace Media {

// The values of the "Direct3D" setting group (bound to the main ini store by Direct3DService), with their defaults.
struct Direct3DSettings {
  int multiSampleCount = 8;     // "MultiSampleCount": kept and written back; frames use one sample per pixel
  int maxAnisotropy = 16;       // "MaxAnisotropy": kept and written back
  int highDpiMode = 1;          // "HighDpiMode": read by the settings service at start-up
  int inputYUVColorSpace = 0;   // "InputYUVColorSpace": 0 automatic, 1 BT.601, 2 BT.709
  int outputYUVColorSpace = 0;  // "OutputYUVColorSpace": 0 automatic, 1 BT.601, 2 BT.709
  std::wstring adapter;         // "Adapter": part of a GPU name to prefer; empty takes the first hardware device

  // The YUV conversions are read by render, export and loader threads while the display-colour dialog may
  // change them on the UI thread: past start-up, every access goes through these.
  int inputMatrix() const { return load(inputYUVColorSpace); }
  int outputMatrix() const { return load(outputYUVColorSpace); }
  void setInputMatrix(int value) { std::atomic_ref<int>(inputYUVColorSpace).store(value, std::memory_order_relaxed); }
  void setOutputMatrix(int value) {
    std::atomic_ref<int>(outputYUVColorSpace).store(value, std::memory_order_relaxed);
  }

 private:
  static int load(const int& value) {
    return std::atomic_ref<int>(const_cast<int&>(value)).load(std::memory_order_relaxed);
  }
};

}  // namespace Media
