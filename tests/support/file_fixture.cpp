/*
 * Reads and writes whole files through binary streams, so no newline translation changes the bytes
 * a test compares.
 */
#include "file_fixture.h"

#include <fstream>
#include <iterator>

namespace fixture {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace fixture
