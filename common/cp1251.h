// Code page 1251 (the result files' and the report file's texts) and UTF-8.
#pragma once

#include <cstddef>
#include <string>

// Decodes at most maxBytes bytes, stopping at the first zero byte.
std::string Cp1251ToUtf8(const char* bytes, size_t maxBytes);
std::string Cp1251ToUtf8(const std::string& bytes);
// Characters that code page 1251 lacks become '?'.
std::string Utf8ToCp1251(const std::string& utf8);
// The characters of a UTF-8 text that the rule lets in.
std::string KeptUtf8Chars(const std::string& utf8, bool (*allowed)(char32_t));
// Whether code page 1251 has a byte for the character (Unicode code point).
bool Cp1251HasChar(char32_t c);
