// Delete on a file the system keeps in use: a program image mapped into
// memory cannot be deleted but can be renamed, and the renamed file is
// removed at the next restart on NT-class systems.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/actions.h"
#include "unit/temp_folder.h"

namespace {

// The names waiting for removal at the next restart, as one text.
std::string PendingRemovals() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return "";
  }
  std::string text(1 << 16, '\0');
  DWORD size = static_cast<DWORD>(text.size());
  DWORD type = 0;
  LONG result = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                                 reinterpret_cast<BYTE*>(&text[0]), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "";
  text.resize(size);
  for (char& c : text) {
    if (c == 0) c = '|';
  }
  return text;
}

TEST(Win32DeleteInUse, MappedProgramIsRenamedOutOfTheWay) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string name = folder.Path("busy.exe");
  ASSERT_TRUE(CopyFileA("C:\\windows\\system32\\cmd.exe", name.c_str(), FALSE));
  ASSERT_TRUE(folder.WriteFile(name + ".0.tmp", "an older leftover"));
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  ASSERT_NE(view, nullptr);
  CloseHandle(mapping);
  CloseHandle(file);
  ASSERT_FALSE(DeleteFileA(name.c_str()));  // what makes it "in use"

  char previous[MAX_PATH];
  GetCurrentDirectoryA(sizeof(previous), previous);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
  DeleteMatching("busy.exe");
  SetCurrentDirectoryA(previous);

  EXPECT_EQ(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA((name + ".1.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(TempFolder::ReadFile(name + ".0.tmp"), "an older leftover");
  // Only NT-class systems remove files at restart.
  const bool win9x = std::getenv("TAV_EXPECT_WIN9X") != nullptr;
  const std::string leftover = folder.path().substr(folder.path().rfind('\\')) + "\\busy.exe.1.tmp";
  EXPECT_EQ(PendingRemovals().find(leftover) != std::string::npos, !win9x) << leftover;
  UnmapViewOfFile(view);
}

}  // namespace
