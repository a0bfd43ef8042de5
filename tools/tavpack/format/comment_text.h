// The archive comment (the installer script) as it is stored: the reader
// takes the payload as text in its ANSI code page, or, with attribute bit 0 of
// the "CMT" sub-block, as UTF-16LE that it converts to that code page.
#pragma once

#include <vector>

#include "util/types.h"

namespace tavpack {

struct CommentPayload {
  std::vector<uint8_t> bytes;
  bool utf16 = false;  // sets attribute bit 0 of the sub-block
};

// The comment file's bytes as the payload to store:
// - UTF-16LE or UTF-16BE with a byte-order mark, or UTF-8 (with or without a
//   byte-order mark) that is not plain ASCII, is text in Unicode: stored as
//   ANSI bytes when the ANSI code page holds every character, else as
//   UTF-16LE. The mark itself is never stored: the reader would turn it into
//   a character of the script.
// - Anything else (ASCII, or bytes that are not UTF-8) is taken as ANSI text
//   already and stored as it is.
CommentPayload PrepareComment(const std::vector<uint8_t>& file);

}  // namespace tavpack
