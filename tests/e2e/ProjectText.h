#pragma once

#include <string>

namespace kvtest {

// The text of a project file as the editor writes it: one 1280x720 30 fps scene with figure objects (circles,
// standard drawing) on the layers from firstLayer (1 is the top row), perLayer objects of length frames each,
// five frames apart.
std::string figureProject(const std::string& path, int firstLayer, int layers, int perLayer, int length);

}  // namespace kvtest
