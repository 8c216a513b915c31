/*
 * Writes a text file below the test's temporary folder, making parent folders as needed.
 */
#include "TestSupport.h"

#include <fstream>

namespace sl::test {

void TempDir::Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream f(path_ / name, std::ios::binary);
    f << text;
}

}  // namespace sl::test
