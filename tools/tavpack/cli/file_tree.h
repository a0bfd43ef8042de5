// The entries that the command line's inputs stand for: a file as itself, a
// folder as its whole tree named relative to the folder. Read through the
// platform layer, which gives attributes and file times alike on every system.
#pragma once

#include <string>
#include <vector>

#include "tavpack/format/archive_writer.h"
#include "tavpack/format/name_encoding.h"
#include "util/types.h"

namespace tavpack {

struct SourceEntry {
  std::u16string archiveName;  // components joined by backslashes
  std::u16string path;         // where the file system has it
  bool isDirectory = false;
  bool isInput = false;     // named on the command line itself
  uint32_t attributes = 0;  // as found
  uint64_t size = 0;
  uint64_t modifiedUtc = 0;  // file time: 100 ns units since 1601, UTC
};

// Adds the entries of one input to *out. False with *error set (UTF-8 or
// console text) when the input is missing or cannot be read completely, or a
// name cannot be stored.
bool CollectInput(const std::u16string& input, std::vector<SourceEntry>* out, std::string* error);

// Puts entries in archive order: by the bytes of their names in UTF-8, so a
// folder comes before its contents. Folders of the same name from several
// inputs become one (the first input's); any other name given twice is an
// error.
bool SortEntries(std::vector<SourceEntry>* entries, std::string* error);

// The entry as the writer takes it: the name field, the attributes to keep
// and the modification time in local time.
NameError ToArchiveEntry(const SourceEntry& source, ArchiveEntry* out);

}  // namespace tavpack
