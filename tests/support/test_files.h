// Whole-file reads and writes of the tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brambling::test {

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadFile(const std::string& path);
std::string ReadText(const std::string& path);

// Creates or truncates path; false when the bytes could not all be written.
bool WriteFile(const std::string& path, std::span<const uint8_t> bytes);
bool WriteFile(const std::string& path, std::string_view bytes);

}  // namespace brambling::test
