/*
 * Collects the files and folders the inputs name, each with its name in the archive and its path
 * on disk, and puts them into archive order. For a folder input, CollectInput has WalkFolder add
 * the folder's contents recursively, named from its top and joined by backslashes. A single file
 * gets just its own name and is marked isInput. SortEntries then orders everything by the UTF-8
 * bytes of the archive names, merges folders that appear twice and rejects any other duplicate.
 * ToArchiveEntry fills the stored fields of each entry.
 */
#include "tavpack/cli/file_tree.h"

#include <algorithm>

#include "platform/platform.h"
#include "tavpack/cli/file_io.h"
#include "tavpack/format/name_encoding.h"
#include "tavpack/utf8.h"
#include "util/time_record.h"

namespace tavpack {

namespace {

#ifdef _WIN32
constexpr char16_t kSeparator = u'\\';
#else
constexpr char16_t kSeparator = u'/';
#endif

// Both kinds of slash count as separators on every system.
bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

std::string Quoted(const std::u16string& name) { return "'" + WideToConsole(name) + "'"; }

// Drops separators at the end, but keeps a root ("/", "C:\").
std::u16string TrimSeparators(std::u16string path) {
  // A root is kept: "/" stops at size 1, and "C:\" stops because it is three units with ':'
  // second. "dir//" becomes "dir".
  while (path.size() > 1 && IsSeparator(path.back()) && !(path.size() == 3 && path[1] == u':')) {
    path.pop_back();
  }
  return path;
}

std::u16string Join(const std::u16string& folder, const std::u16string& name) {
  // A folder that already ends in a separator gets no second one: "C:\" and "a" give "C:\a".
  if (!folder.empty() && IsSeparator(folder.back())) return folder + name;
  return folder + kSeparator + name;
}

SourceEntry EntryFrom(const plat::FindData& found, const std::u16string& archiveName,
                      const std::u16string& path) {
  SourceEntry entry;
  entry.archiveName = archiveName;
  entry.path = path;
  entry.isDirectory = (found.attributes & plat::kAttrDirectory) != 0;
  entry.attributes = found.attributes;
  // A folder's size is set to 0 whatever the search reports.
  entry.size = entry.isDirectory ? 0 : found.size;
  entry.modifiedUtc = found.modification;
  return entry;
}

// A name as the file system gives it must stay one component in the archive:
// a backslash (possible in POSIX names) would split it.
bool CheckComponent(const std::u16string& name, const std::u16string& path, std::string* error) {
  // Either slash is refused with the same message, since both split a name.
  if (name.find(u'\\') != std::u16string::npos || name.find(u'/') != std::u16string::npos) {
    *error = Quoted(path) + ": a name with a backslash cannot be stored";
    return false;
  }
  return true;
}

bool WalkFolder(const std::u16string& folder, const std::u16string& prefix,
                std::vector<SourceEntry>* out, std::string* error) {
  std::u16string mask = Join(folder, u"*");
  plat::FindData found;
  plat::SearchHandle search = plat::FindFirstW(mask.c_str(), &found);
  if (search == plat::kInvalidSearch) {
    uint32_t reason = plat::LastError();
    // An empty folder reports file-not-found or no-more-files; that is not an error.
    if (reason == plat::kErrorFileNotFound || reason == plat::kErrorNoMoreFiles) return true;
    *error = Quoted(folder) + ": cannot read the folder";
    return false;
  }
  std::vector<SourceEntry> subfolders;
  bool ok = true;
  do {
    std::u16string name(found.nameWide);
    // continue in a do-while jumps to the condition, so FindNextW still moves past "." and "..".
    if (name == u"." || name == u"..") continue;
    std::u16string path = Join(folder, name);
    if (!CheckComponent(name, path, error)) {
      ok = false;
      break;
    }
    // Archive names always join components with backslashes, whatever the system's separator.
    std::u16string archiveName = prefix.empty() ? name : prefix + u'\\' + name;
    // A loop of links would make the names grow without end; the limit of a
    // stored name ends it.
    if (archiveName.size() > kMaxCompactUnits) {
      *error = Quoted(path) + ": the name is too long to be stored";
      ok = false;
      break;
    }
    out->push_back(EntryFrom(found, archiveName, path));
    // A copy goes into subfolders because later push_backs into out may move its elements.
    if (out->back().isDirectory) subfolders.push_back(out->back());
  } while (plat::FindNextW(search, &found));
  // The loop ends when FindNextW fails; only no-more-files means the listing was complete, and any
  // other error is a read failure.
  if (ok && plat::LastError() != plat::kErrorNoMoreFiles) {
    *error = Quoted(folder) + ": cannot read the folder";
    ok = false;
  }
  // The search is closed on every path before the subfolders are walked.
  plat::FindEnd(search);
  if (!ok) return false;
  // Searched one folder at a time, so that only one search is open.
  for (const SourceEntry& sub : subfolders) {
    if (!WalkFolder(sub.path, sub.archiveName, out, error)) return false;
  }
  return true;
}

}  // namespace

bool CollectInput(const std::u16string& input, std::vector<SourceEntry>* out, std::string* error) {
  std::u16string path = TrimSeparators(input);
  // The wildcard check runs after trimming, so "dir\*" is refused just as "*" is.
  if (path.find_first_of(u"*?") != std::u16string::npos) {
    *error = Quoted(input) + ": wildcards are not expanded; name files and folders";
    return false;
  }
  uint32_t attributes = plat::GetAttributesW(path.c_str());
  if (attributes == plat::kInvalidAttributes) {
    *error = Quoted(input) + ": no such file or folder";
    return false;
  }
  // The folder itself gets no entry; its contents start at the archive's top level and are not
  // marked isInput.
  if ((attributes & plat::kAttrDirectory) != 0) return WalkFolder(path, u"", out, error);

  plat::FindData found;
  if (!FindOne(path, &found)) {
    *error = Quoted(input) + ": cannot read the file's details";
    return false;
  }
  std::u16string name(found.nameWide);
  if (!CheckComponent(name, path, error)) return false;
  out->push_back(EntryFrom(found, name, path));
  // Only files named directly are marked, which lets LeaveOutOutput refuse an output named as an
  // input.
  out->back().isInput = true;
  return true;
}

bool SortEntries(std::vector<SourceEntry>* entries, std::string* error) {
  struct Keyed {
    std::string key;
    size_t index;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries->size());
  for (size_t i = 0; i < entries->size(); ++i) {
    // Comparing UTF-8 bytes orders names by code point: 'B' (0x42) comes before '\' (0x5C), which
    // comes before 'a' (0x61).
    keyed.push_back({Utf16ToUtf8((*entries)[i].archiveName), i});
  }
  // Stable, so that of equal folders the first input's comes first.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<SourceEntry> sorted;
  sorted.reserve(entries->size());
  for (size_t i = 0; i < keyed.size(); ++i) {
    const SourceEntry& entry = (*entries)[keyed[i].index];
    // Equal names sit next to each other after sorting, so comparing with the previous key finds
    // every duplicate.
    if (i > 0 && keyed[i].key == keyed[i - 1].key) {
      const SourceEntry& kept = sorted.back();
      // Two folders with the same name merge into the first one kept; any other pair is an error.
      if (kept.isDirectory && entry.isDirectory) continue;
      *error = Quoted(entry.archiveName) + ": stored twice, from " + Quoted(kept.path) +
               " and from " + Quoted(entry.path);
      return false;
    }
    sorted.push_back(entry);
  }
  *entries = std::move(sorted);
  return true;
}

NameError ToArchiveEntry(const SourceEntry& source, ArchiveEntry* out) {
  *out = ArchiveEntry();
  // The name error is returned only after the other fields are filled; the caller decides what
  // follows.
  NameError error = BuildNameField(source.archiveName, &out->name);
  out->isDirectory = source.isDirectory;
  out->attributes = ArchivedAttributes(source.attributes, source.isDirectory);
  FileTimeToRecord(&out->modified, source.modifiedUtc);
  out->size = source.size;
  return error;
}

}  // namespace tavpack
