#include "shell/shortcuts.h"

#include <cstring>

#include "platform/platform.h"
#include "util/charset.h"
#include "util/compare.h"
#include "util/fs.h"
#include "util/paths.h"

namespace {

// Shell folder identifiers.
constexpr int kFolderPrograms = 2;
constexpr int kFolderStartMenu = 11;
constexpr int kFolderStartup = 7;
constexpr int kFolderDesktop = 16;

void CopyCut(char* out, size_t size, const char* text, size_t length) {
  if (length > size - 1) length = size - 1;
  memcpy(out, text, length);
  out[length] = 0;
}

void CopyCut(char* out, size_t size, const char* text) { CopyCut(out, size, text, strlen(text)); }

void Append(char* out, size_t size, const char* text) {
  const size_t length = strlen(out);
  CopyCut(out + length, size - length, text);
}

int FolderOfKind(const char* kind) {
  switch (plat::UpperAnsiChar(static_cast<unsigned char>(kind[0]))) {
    case 'P':
      return kFolderPrograms;
    case 'S':
      return kFolderStartMenu;
    case 'T':
      return kFolderStartup;
    default:
      return kFolderDesktop;
  }
}

// Whether the first length characters of text name an existing file.
bool PrefixExists(const char* text, size_t length) {
  if (length == 0 || length >= static_cast<size_t>(kMaxPath)) return false;
  char prefix[kMaxPath];
  CopyCut(prefix, sizeof(prefix), text, length);
  return FileExists(prefix, nullptr);
}

// Splits the source field into the target (kMaxPath) and its arguments
// (kMaxPath): a quoted target ends at its closing quote; an unquoted source
// that names no file is cut where the longest existing file name ends, at a
// blank or at a "/".
void SplitSource(const char* source, char* target, char* arguments) {
  arguments[0] = 0;
  if (source[0] == '"') {
    const char* close = FindCharDbcs(source + 1, '"');
    if (close == nullptr) {
      CopyCut(target, kMaxPath, source + 1);
    } else {
      CopyCut(target, kMaxPath, source + 1, static_cast<size_t>(close - source - 1));
      CopyCut(arguments, kMaxPath, close + 1);
    }
    return;
  }
  CopyCut(target, kMaxPath, source);
  if (strlen(source) < static_cast<size_t>(kMaxPath) && FileExists(source, nullptr)) return;
  const char* cut = nullptr;
  for (const char* p = source; *p != 0; p = NextChar(p)) {
    if (*p != ' ' && *p != '/') continue;
    // A prefix that ends in a blank is no new candidate: the system drops
    // trailing blanks, so it would name the file the shorter prefix names,
    // and the target would keep the blank.
    if (p > source && p[-1] == ' ') continue;
    if (!PrefixExists(source, static_cast<size_t>(p - source))) continue;
    cut = p;
    const char* rest = p;
    if (*p == ' ') {
      while (*rest == ' ') rest++;
    }
    CopyCut(arguments, kMaxPath, rest);
  }
  if (cut != nullptr) target[cut - source] = 0;
}

}  // namespace

void MakeShortcut(const char* const fields[6]) {
  const int folderId = FolderOfKind(fields[0]);
  char target[kMaxPath];
  char arguments[kMaxPath];
  SplitSource(fields[1], target, arguments);
  char fullTarget[kMaxPath];
  GetFullPath(target, fullTarget);

  // Without the special folder the link lands in the current folder.
  char folder[kMaxPath];
  if (!plat::SpecialFolder(folderId, folder, sizeof(folder))) folder[0] = 0;
  if (folder[0] != 0) AddTrailingBackslash(folder);
  if (fields[2][0] != 0) {
    Append(folder, sizeof(folder), fields[2]);
    AddTrailingBackslash(folder);
  }

  // The link is named after the target, not after the whole source field:
  // a quoted source or one with arguments would give a name with quotes or
  // option text in it.
  char link[kMaxPath];
  CopyCut(link, sizeof(link), folder);
  Append(link, sizeof(link), FileNamePart(fields[4][0] != 0 ? fields[4] : target));
  if (!HasExtension(link, "lnk")) Append(link, sizeof(link), ".lnk");

  MakeFolders(link, nullptr, true);
  char workingFolder[kMaxPath];
  CopyCut(workingFolder, sizeof(workingFolder), fullTarget);
  RemoveNamePart(workingFolder);
  auto given = [](const char* text) { return text[0] != 0 ? text : nullptr; };
  plat::CreateShellLink(fullTarget, link, given(fields[3]), given(arguments), given(fields[5]),
                        given(workingFolder));
  if (folder[0] != 0) plat::NotifyFolderChanged(folder);
}
