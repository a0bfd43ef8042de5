// The arguments a format text takes, as the message formatter reads it
// (util/text_format.h). A translated text is used as a format with the
// arguments of the English one; it is safe only when both take the same
// kinds of arguments in the same order.
#pragma once

#include "util/types.h"

// True when both formats take the same sequence of arguments: narrow string,
// UTF-16 string, character, UTF-16 character, 32-bit number or pointer. A
// '%' that takes no argument ("%%", or one before a character that is no
// conversion) counts for nothing; a '%' at the very end counts as a
// mismatch unless both end so.
bool SameConversions(const char* english, const char* translated);
