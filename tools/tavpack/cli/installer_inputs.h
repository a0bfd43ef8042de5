// The files besides the entries that go into an archive or installer: the
// comment (the installer's script), the installer module and the messages
// block, each read whole (they are small by nature) and checked before any
// output is made. Every function reports its own errors and returns false
// after one.
#pragma once

#include <string>
#include <vector>

#include "tavpack/cli/reporter.h"
#include "tavpack/format/comment_text.h"
#include "util/time_record.h"

namespace tavpack {

// output is the archive to be written: none of these may be that file.
bool LoadComment(const std::u16string& path, const std::u16string& output, CommentPayload* out,
                 TimeRecord* time, Reporter* report);
bool LoadModule(const std::u16string& path, const std::u16string& output,
                std::vector<uint8_t>* module, Reporter* report);
// Reads and checks the messages file and makes sure the installer will find
// the block right after the module and the archive right after the block.
bool LoadMessagesBlock(const std::u16string& path, const std::u16string& output,
                       const std::vector<uint8_t>& module, std::vector<uint8_t>* block,
                       Reporter* report);

// --messages-template: writes the template file named on the command line.
bool WriteTemplate(const std::string& name);

}  // namespace tavpack
