// Messages blocks for installers: the template of every text the module
// shows, and the check of a translated messages file before it is placed
// between the module and the archive.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

namespace tavpack {

// The marker line that starts every block.
std::string MessagesMarkerLine();

// A messages file with every key and its English text as the value: the
// string table, the dialog texts, one size entry per dialog (left at
// "100*100") and the layout entry ("LTR").
std::string MessagesTemplate();

struct MessagesProblem {
  size_t line;  // 1-based line of the file
  std::string reason;
  bool fatal;   // false: a warning; the block is still usable
};

// Checks a messages file and makes the block from it (the marker line is
// added when the file does not begin with it). False when the block cannot
// be used; *problems lists what is wrong, each with its line.
bool MakeMessagesBlock(const std::vector<uint8_t>& file, std::vector<uint8_t>* block,
                       std::vector<MessagesProblem>* problems);

}  // namespace tavpack
