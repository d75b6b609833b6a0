// Pictures for reviewing the art: a contact sheet of every image, and mock
// screens that lay the images out where the screens put them.
#pragma once

#include <map>
#include <string>

#include "canvas.h"

namespace art {

using Library = std::map<std::string, Image>;  // asset name -> picture

void writeContactSheet(const Library& lib, const std::string& path);
void writeMockScreens(const Library& lib, const std::string& dir);

}  // namespace art
