#pragma once
// SHA-256 of a byte string, as lowercase hex: the checksum of an exported progress file.
#include <string>
#include <string_view>

namespace sl {

std::string Sha256Hex(std::string_view data);

}  // namespace sl
