// The entries the command line's inputs stand for, in archive order, each
// with its archive fields ready, and the totals the summary shows.
#pragma once

#include <string>
#include <vector>

#include "tavpack/cli/file_tree.h"
#include "tavpack/cli/reporter.h"
#include "tavpack/format/archive_writer.h"

namespace tavpack {

struct EntryList {
  std::vector<SourceEntry> sources;
  std::vector<ArchiveEntry> entries;  // entries[i] is sources[i] as stored
  uint64_t totalBytes = 0;
  size_t files = 0;
  size_t folders = 0;
};

// inputs as given on the command line; output is the archive to be written,
// which is left out of the entries (an error when named as an input). False
// after reporting why.
bool ListEntries(const std::vector<std::string>& inputs, const std::u16string& output,
                 EntryList* out, Reporter* report);

}  // namespace tavpack
