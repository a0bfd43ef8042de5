// Texts of the string table by id.
#pragma once

#include "util/types.h"

// The text of a string-table id (empty when the id has none). The result
// lives in one of eight rotating buffers: it stays valid for the next seven
// calls, so a caller may hold up to eight texts at once.
const char* LoadText(uint32_t id);
