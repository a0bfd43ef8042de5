// Matching archived names against file selection masks ("*", "?"), and the
// reserved name prefix of files that are never extracted.
#pragma once

#include "util/types.h"

// The start of a name component that marks a file as the system's own.
constexpr char kReservedPrefix[] = "__tav_";
constexpr size_t kReservedPrefixLength = sizeof(kReservedPrefix) - 1;

// True when the text begins with the reserved prefix, in any case.
bool HasReservedPrefix(const char* nameComponent);

// True when the mask selects the name. A name whose file-name component has
// the reserved prefix is never selected. A mask without a folder part is
// matched against the name's file-name component, one with a folder part
// against the whole name (then "\" and "/" match each other, and neither
// wildcard matches a separator). "*" matches any run of characters, "?" one
// character; letters match without regard to case.
bool MatchesName(const char* mask, const char* name);
