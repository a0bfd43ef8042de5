// The registry, the shell-link object and program starts of the Win32
// platform layer, read back through the system's own interfaces.
#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "shell/shortcuts.h"
#include "unit/temp_folder.h"

namespace {

// Key under HKEY_CURRENT_USER; RegDeleteKeyA removes only a key without subkeys, and these tests
// create none.
constexpr const char* kTestKey = "Software\\Kestro SFX test";

class Win32Registry : public ::testing::Test {
 protected:
  // Deleting the key after each test keeps values of one test from reaching the next.
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey); }
  // Writes through the raw registry calls so that values of any type and size, including strings
  // without their terminator, can be stored. An ASSERT here returns only from this helper.
  static void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

TEST_F(Win32Registry, WrittenStringsAreRegSzWithTheirTerminator) {
  // The raw query below uses the same "C%%Tool", so the value name is stored literally, percent
  // signs included.
  ASSERT_TRUE(plat::RegistryWriteString(plat::RegistryRoot::kCurrentUser, kTestKey, "C%%Tool",
                                        "D:\\Chosen folder"));
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  char data[64];
  DWORD type = 0, size = sizeof(data);
  EXPECT_EQ(RegQueryValueExA(key, "C%%Tool", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // The size counts the terminator: 16 characters plus 1 gives 17.
  EXPECT_EQ(size, sizeof("D:\\Chosen folder"));
  EXPECT_STREQ(data, "D:\\Chosen folder");

  char out[64];
  ASSERT_TRUE(plat::RegistryReadString(plat::RegistryRoot::kCurrentUser, kTestKey, "C%%Tool", out,
                                       sizeof(out)));
  EXPECT_STREQ(out, "D:\\Chosen folder");
  // Eight bytes cannot hold the 17 the value needs, and the read fails rather than truncating.
  EXPECT_FALSE(plat::RegistryReadString(plat::RegistryRoot::kCurrentUser, kTestKey, "C%%Tool", out,
                                        8));  // does not fit
  EXPECT_TRUE(plat::RegistryDeleteValue(plat::RegistryRoot::kCurrentUser, kTestKey, "C%%Tool"));
  // Once the value is deleted, reading it fails.
  EXPECT_FALSE(plat::RegistryReadString(plat::RegistryRoot::kCurrentUser, kTestKey, "C%%Tool", out,
                                        sizeof(out)));
}

TEST_F(Win32Registry, ValuesWithoutTerminatorOrOfOtherTypes) {
  // Three bytes, so "abc" is stored with no terminator.
  SetRaw("bare", REG_SZ, "abc", 3);  // stored without its terminator
  const DWORD number = 7;
  SetRaw("number", REG_DWORD, &number, sizeof(number));
  char out[16];
  // The buffer is filled with 'x' so that EXPECT_STREQ passes only if the reader itself ends the
  // string after "abc".
  memset(out, 'x', sizeof(out));
  ASSERT_TRUE(plat::RegistryReadString(plat::RegistryRoot::kCurrentUser, kTestKey, "bare", out,
                                       sizeof(out)));
  EXPECT_STREQ(out, "abc");
  // Three bytes fail because "abc" needs a fourth for the terminator the reader adds.
  EXPECT_FALSE(plat::RegistryReadString(plat::RegistryRoot::kCurrentUser, kTestKey, "bare", out, 3));
  // A REG_DWORD value is not returned as a string.
  EXPECT_FALSE(plat::RegistryReadString(plat::RegistryRoot::kCurrentUser, kTestKey, "number", out,
                                        sizeof(out)));
}

TEST(Win32RegistryMachine, ProgramFilesFolderIsThere) {
  char out[MAX_PATH];
  ASSERT_TRUE(plat::RegistryReadString(plat::RegistryRoot::kLocalMachine,
                                       "Software\\Microsoft\\Windows\\CurrentVersion",
                                       "ProgramFilesDir", out, sizeof(out)));
  // Only the drive colon is checked, as in "C:\...".
  EXPECT_EQ(out[1], ':');
}

struct LinkProperties {
  std::string path, arguments, description, icon, workingFolder;
  // Starts at -1 so a value never filled in differs from the 0 a link is expected to report.
  int iconIndex = -1;
};

// Reads a link back through the shell-link object.
bool ReadShellLink(const std::string& link, LinkProperties* out) {
  bool ok = false;
  // SUCCEEDED counts S_FALSE, given when OLE is already initialized on this thread, so each
  // successful call is balanced by OleUninitialize at the end.
  HRESULT init = OleInitialize(nullptr);
  IShellLinkA* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shellLink)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      WCHAR wide[MAX_PATH];
      // IPersistFile::Load takes a wide name, so the link path is converted from the ANSI code
      // page; longer paths are cut at MAX_PATH.
      MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
      if (SUCCEEDED(file->Load(wide, STGM_READ))) {
        char text[MAX_PATH];
        WIN32_FIND_DATAA find;
        // SLGP_RAWPATH returns the path as stored, without expanding environment variables.
        if (SUCCEEDED(shellLink->GetPath(text, MAX_PATH, &find, SLGP_RAWPATH))) out->path = text;
        if (SUCCEEDED(shellLink->GetArguments(text, MAX_PATH))) out->arguments = text;
        if (SUCCEEDED(shellLink->GetDescription(text, MAX_PATH))) out->description = text;
        if (SUCCEEDED(shellLink->GetIconLocation(text, MAX_PATH, &out->iconIndex))) out->icon = text;
        if (SUCCEEDED(shellLink->GetWorkingDirectory(text, MAX_PATH))) out->workingFolder = text;
        // Success means only that the link loaded; a getter that fails leaves its field at the
        // default.
        ok = true;
      }
      file->Release();
    }
    shellLink->Release();
  }
  if (SUCCEEDED(init)) OleUninitialize();
  return ok;
}

TEST(Win32ShellLink, CreatedLinkReadsBack) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string target = folder.Path("tool.exe");
  ASSERT_TRUE(folder.WriteFile(target, "MZ"));
  const std::string link = folder.Path("Tool.lnk");
  // The arguments hold quotes to show they come back exactly as given.
  ASSERT_TRUE(plat::CreateShellLink(target.c_str(), link.c_str(), "The tool", "-a \"b c\"",
                                    folder.Path("tool.ico").c_str(), folder.path().c_str()));
  LinkProperties read;
  ASSERT_TRUE(ReadShellLink(link, &read));
  EXPECT_EQ(read.path, target);
  EXPECT_EQ(read.arguments, "-a \"b c\"");
  EXPECT_EQ(read.description, "The tool");
  EXPECT_EQ(read.icon, folder.Path("tool.ico"));
  EXPECT_EQ(read.iconIndex, 0);
  EXPECT_EQ(read.workingFolder, folder.path());
}

TEST(Win32ShellLink, ShortcutCommandOnTheDesktop) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.WriteFile(folder.Path("my tool.exe"), "MZ"));
  char previous[MAX_PATH];
  // The expected target and working folder are the temp folder, which is current while
  // MakeShortcut runs; the previous folder is restored right after.
  ASSERT_TRUE(plat::CurrentFolderA(previous, sizeof(previous)));
  ASSERT_TRUE(plat::SetCurrentFolderA(folder.path().c_str()));
  // The process id keeps parallel runs from sharing one desktop folder.
  const std::string sub = "Kestro test link " + std::to_string(GetCurrentProcessId());
  // The command's first words, "my tool.exe", become the target and "/x" its arguments; the link
  // is named after the file plus ".lnk".
  const char* fields[6] = {"d", "my tool.exe /x", sub.c_str(), "Described", "", ""};
  MakeShortcut(fields);
  plat::SetCurrentFolderA(previous);

  char desktop[MAX_PATH];
  ASSERT_TRUE(plat::SpecialFolder(CSIDL_DESKTOPDIRECTORY, desktop, sizeof(desktop)));
  const std::string linkFolder = std::string(desktop) + "\\" + sub;
  LinkProperties read;
  EXPECT_TRUE(ReadShellLink(linkFolder + "\\my tool.exe.lnk", &read));
  EXPECT_EQ(read.path, folder.Path("my tool.exe"));
  EXPECT_EQ(read.arguments, "/x");
  EXPECT_EQ(read.description, "Described");
  EXPECT_EQ(read.workingFolder, folder.path());
  // The whole link folder is removed from the desktop, and the attribute check confirms it is
  // gone.
  EXPECT_TRUE(plat::DeleteTree(linkFolder.c_str()));
  EXPECT_EQ(GetFileAttributesA(linkFolder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32Programs, StartWaitAndEnd) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string marker = folder.Path("marker.txt");
  // The marker path is quoted because the temp folder may hold blanks; the file appears only if
  // cmd.exe really ran.
  const std::string parameters = "/c echo ran> \"" + marker + "\"";
  plat::ProcessHandle process = plat::kNoProcess;
  ASSERT_TRUE(plat::StartProgram("cmd.exe", parameters.c_str(), nullptr, false, &process));
  ASSERT_NE(process, plat::kNoProcess);
  // The idle wait is bounded at 2000 ms; the end is then awaited in 100 ms steps, discarding one
  // window message between steps.
  plat::WaitProgramIdle(process, 2000);
  while (!plat::WaitProgramEnd(process, 100)) plat::DiscardWindowMessage();
  plat::CloseProgram(process);
  EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);

  // A missing program fails, and the handle is set back to kNoProcess even though it held the
  // earlier, closed process.
  EXPECT_FALSE(plat::StartProgram(folder.Path("missing.exe").c_str(), nullptr, nullptr, false,
                                  &process));
  EXPECT_EQ(process, plat::kNoProcess);
}

}  // namespace
