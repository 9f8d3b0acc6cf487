// The user's locale as the manual screen asks for it: "00000419" when the
// user's language is Russian, else the Windows-style locale number of the
// user's locale in eight hex digits, or empty when it is not known.
#pragma once

#include <functional>
#include <string>

// Looks up an environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// From LC_ALL, then LC_MESSAGES, then LANG (the first one set and not empty).
std::string DetermineLocaleId(const EnvironmentLookup& env);
// The same from the process's environment.
std::string DetermineLocaleId();
