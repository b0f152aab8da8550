/*
 * Builds project-file text with CRLF line ends: a fixed project and scene-0 header, then for each
 * object a section with its layer and frame range, followed by two effect sections.
 */
#include "e2e/ProjectText.h"

namespace kvtest {

std::string figureProject(const std::string& path, int firstLayer, int layers, int perLayer, int length) {
  std::string text = "[project]\r\nfile=" + path +
                     "\r\ndisplay.scene=0\r\n[scene.0]\r\nscene=0\r\nvideo.width=1280\r\nvideo.height=720\r\n"
                     "video.rate=30\r\nvideo.scale=1\r\naudio.rate=48000\r\n";
  int n = 0;
  for (int layer = firstLayer; layer < firstLayer + layers; ++layer) {
    for (int k = 0; k < perLayer; ++k, ++n) {
      // For example, length 10 puts the objects at frames 0-9, then 15-24.
      const int start = k * (length + 5);
      const std::string name = std::to_string(n);
      // The layer is written 0-based, and the section names count objects across all layers.
      text += "[" + name + "]\r\nlayer=" + std::to_string(layer - 1) + "\r\nframe=" + std::to_string(start) + "," +
              std::to_string(start + length - 1) + "\r\n[" + name + ".0]\r\neffect.name=図形\r\n[" + name +
              ".1]\r\neffect.name=標準描画\r\n";
    }
  }
  return text;
}

}  // namespace kvtest
