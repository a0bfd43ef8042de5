/*
 * Turns the command line's inputs into the archive's entry list. Each argument is converted to a
 * wide name and collected, with folders walked. The archive being written is then removed, the
 * list sorted into archive order, and each source converted to its ArchiveEntry while the totals
 * are added up. Every failure is reported through the Reporter and ends the listing with false,
 * leaving out partly filled.
 */
#include "tavpack/cli/entry_list.h"

#include "platform/platform.h"
#include "tavpack/cli/file_io.h"
#include "tavpack/format/time_encoding.h"

namespace tavpack {

namespace {

// Only A to Z are folded, so the comparison ignores case for ASCII letters alone.
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

// The text after the last slash or backslash, lowered, is a cheap first test before asking the
// file system whether two names are one file.
std::u16string LastComponent(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  for (char16_t& c : name) c = AsciiLower(c);
  return name;
}

// The output file may lie inside an input folder (an older archive, or the
// one about to be written): storing it would read a file while it is being
// replaced. It is left out; named as an input itself it is an error.
bool LeaveOutOutput(std::vector<SourceEntry>* entries, const std::u16string& output,
                    Reporter* report) {
  // An output that does not exist yet cannot be among the inputs, so nothing is removed.
  if (plat::GetAttributesW(output.c_str()) == plat::kInvalidAttributes) return true;
  std::u16string outputName = LastComponent(output);
  // i advances only when an entry is kept, since erase moves the next entry into position i.
  for (size_t i = 0; i < entries->size();) {
    const SourceEntry& entry = (*entries)[i];
    // The name test comes first so that SameFile, which queries the file system, runs only for
    // entries bearing the output's name.
    if (entry.isDirectory || LastComponent(entry.path) != outputName ||
        !SameFile(entry.path, output)) {
      ++i;
      continue;
    }
    if (entry.isInput) {
      report->Error(Quoted(entry.path) + " is the output file; it cannot be an input too");
      return false;
    }
    report->Warning(Quoted(entry.path) + " is the output file; it is not stored");
    entries->erase(entries->begin() + static_cast<std::ptrdiff_t>(i));
  }
  return true;
}

}  // namespace

bool ListEntries(const std::vector<std::string>& inputs, const std::u16string& output,
                 EntryList* out, Reporter* report) {
  std::string error;
  for (const std::string& argument : inputs) {
    std::u16string input;
    if (!ArgumentToWide(argument, &input)) {
      report->Error("'" + argument + "': the name is not valid text");
      return false;
    }
    if (!CollectInput(input, &out->sources, &error)) {
      report->Error(error);
      return false;
    }
  }
  if (!LeaveOutOutput(&out->sources, output, report)) return false;
  if (!SortEntries(&out->sources, &error)) {
    report->Error(error);
    return false;
  }
  for (const SourceEntry& source : out->sources) {
    ArchiveEntry entry;
    NameError nameError = ToArchiveEntry(source, &entry);
    if (nameError != NameError::kNone) {
      report->Error(Quoted(source.path) + (nameError == NameError::kEmpty
                                               ? ": the name is empty"
                                               : ": the name is too long to be stored"));
      return false;
    }
    // The time is encoded here only to learn whether it had to be moved into the storable range.
    if (EncodeModificationTime(entry.modified).clamped) {
      report->Warning(Quoted(source.path) +
                      ": the time lies outside 1980 to 2107; the nearest one is stored");
    }
    // Folder entries have size 0, so totalBytes counts file bytes only.
    out->totalBytes += entry.size;
    ++(entry.isDirectory ? out->folders : out->files);
    out->entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace tavpack
