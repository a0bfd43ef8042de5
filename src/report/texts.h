// Texts of the string table by id, translated through the messages block.
#pragma once

#include "util/types.h"

// The text of a string-table id (empty when the id has none), translated
// when the messages block has an entry for it whose conversions (%s, %d...)
// are those of the English text; otherwise the English text. The result
// lives in one of eight rotating buffers: it stays valid for the next seven
// calls, so a caller may hold up to eight texts at once.
const char* LoadText(uint32_t id);
