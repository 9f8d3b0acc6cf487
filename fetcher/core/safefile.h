// Writing a file so that it appears whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes to a temporary file in the folder of path, checks every
// write, the flush and the close, then renames it onto path (replacing a file
// of that name). On any failure the temporary file is removed, an earlier
// file of that name stays as it was, and the result is false.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
