// A contact sheet of every image for reviewing the art. The screens
// themselves are reviewed in shots of the real game (tools/review).
#pragma once

#include <map>
#include <string>

#include "canvas.h"

namespace art {

using Library = std::map<std::string, Image>;  // asset name -> picture

void writeContactSheet(const Library& lib, const std::string& path);

}  // namespace art
