// Whole files in and out, for tests that check the bytes on disk.
#pragma once

#include <string>

namespace fixture {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// Replaces the file (or makes it) with these bytes.
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace fixture
