// tavpack's messages files: the template covers every text and loads as a
// block; bad files are refused with their line and reason; an installer with
// a block between module and archive gives the module its translation and
// still finds its archive.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive_fixture.h"
#include "tavpack/format/archive_writer.h"
#include "tavpack/format/messages_file.h"
#include "ui/message_block.h"
#include "ui/messages.h"
#include "report/texts.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Builds the text form of a message key from kind, context and English text. The buffer holds the
// key's eight characters plus the terminator.
std::string KeyOf(char kind, const char* context, const char* text) {
  char key[9];
  FormatMessageKey(MessageKey(kind, context, text), key);
  return key;
}

// Loaded messages are global state, so every test frees them afterwards to keep one test's
// translation out of the next.
class TavpackMessages : public ArchiveTest {
 protected:
  void TearDown() override {
    FreeMessages();
    ArchiveTest::TearDown();
  }
};

TEST_F(TavpackMessages, TemplateHasEveryTextAndTranslatesToEnglish) {
  std::string text = tavpack::MessagesTemplate();
  std::vector<uint8_t> block;
  std::vector<tavpack::MessagesProblem> problems;
  ASSERT_TRUE(tavpack::MakeMessagesBlock(Bytes(text), &block, &problems));
  EXPECT_TRUE(problems.empty());
  // The block must begin with its marker, at offset 0.
  ASSERT_EQ(SearchMessagesMarker(block.data(), block.size()), 0);

  // "MZ" followed directly by the block is enough of a module image for LoadMessages to find the
  // block after it.
  std::string image = "MZ" + std::string(block.begin(), block.end());
  WriteWholeFile(dir.File("module.exe"), image);
  LoadMessages(dir.File("module.exe").c_str());
  ASSERT_TRUE(HasMessages());
  // Every string-table text and dialog text is in it, with its English value.
  int strings = 0;
// Each TAV_STRING entry in strings.def expands to three checks plus a count. The count of 39 must
// be updated whenever the list changes.
#define TAV_STRING(id, english)         \
  EXPECT_STREQ(LoadText(id), english); \
  EXPECT_NE(text.find(KeyOf('s', nullptr, english)), std::string::npos) << id; \
  ++strings;
#include "res/strings.def"
#undef TAV_STRING
  EXPECT_EQ(strings, 39);
  char out[1024];
// Each dialog text needs a '$' key under its dialog as context. Translate must give the English
// back unchanged, because the template maps English to English.
#define TAV_DIALOG_TEXT(dialog, english)                         \
  EXPECT_NE(text.find(KeyOf('$', dialog, english)), std::string::npos) << english; \
  Translate(english, out, sizeof(out), dialog, '$');            \
  EXPECT_STREQ(out, english);
#include "res/dialog_texts.def"
#undef TAV_DIALOG_TEXT
  // The size entries stay at 100 percent and the layout left to right.
  for (const char* dialog : {"STARTDLG", "LICENSEDLG", "GETPASSWORD1", "ASKNEXTVOL", "REPLACEFILEDLG", "RENAMEDLG"}) {
    // The key with an empty text under each dialog holds its scale; "100*100" must leave the
    // dialog unscaled.
    EXPECT_NE(text.find(KeyOf('$', dialog, "") + "=\"100*100\""), std::string::npos) << dialog;
    EXPECT_FALSE(GetDialogScale(dialog).scaled) << dialog;
  }
  EXPECT_FALSE(MessagesRightToLeft());
}

TEST(TavpackMessagesFile, BadLinesAreReportedWithTheirNumber) {
  const std::string close = KeyOf('s', nullptr, "Close");
  const std::string extracting = KeyOf('s', nullptr, "Extracting %s");
  std::string upper = KeyOf('$', "STARTDLG", "Install");
  // Uppercasing the letters of a valid key gives a key that the parser refuses.
  for (char& c : upper) c = static_cast<char>(toupper(c));
  struct Case {
    const char* name;
    std::string file;
    size_t line;        // 0: no problem expected
    const char* words;  // part of the reason
    bool usable;
  } cases[] = {
      {"good, marker added", close + "=\"Zu\"\r\n", 0, "", true},
      {"uppercase key", "; c\r\n" + upper + "=\"Zu\"\r\n", 2, "uppercase", false},
      {"short key", "\n\nabc=\"x\"\n", 3, "eight", false},
      {"no opening quote", close + "=Zu\n", 1, "no double quote", false},
      {"no closing quote", "\n" + close + "=\"Zu\n", 2, "closing", false},
      {"duplicate", close + "=\"A\"\n" + close + "=\"B\"\n", 2, "line 1", false},
      {"conversions", extracting + "=\"Entpacke %d\"\n", 1, "conversions", false},
      {"unknown key warns", "0badc0de=\"x\"\n", 1, "no text", true},
      {"zero byte", close + "=\"Z" + std::string(1, '\0') + "u\"\n", 1, "zero", false},
      {"too large", close + "=\"" + std::string(70000, 'x') + "\"\n", 1, "bytes", false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block;
    std::vector<tavpack::MessagesProblem> problems;
    EXPECT_EQ(tavpack::MakeMessagesBlock(Bytes(c.file), &block, &problems), c.usable) << c.name;
    if (c.line == 0) {
      EXPECT_TRUE(problems.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.name;
    EXPECT_EQ(problems[0].line, c.line) << c.name;
    EXPECT_NE(problems[0].reason.find(c.words), std::string::npos) << c.name << ": " << problems[0].reason;
  }
}

// Write only appends and Seek always fails. This suits the writer here because it only writes the
// start and end headers.
class MemoryOutput : public tavpack::OutputStream {
 public:
  bool Write(const void* data, size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  bool Seek(uint64_t) override { return false; }
  uint64_t Position() const override { return bytes.size(); }
  std::string bytes;
};

TEST_F(TavpackMessages, InstallerWithBlockFindsTranslationAndArchive) {
  const std::string module = "MZ" + std::string(20000, '\x90');
  std::string file = "; German\r\n" + KeyOf('s', nullptr, "Close") + "=\"Schlie\\\"\\\\en\"\r\n" +
                     KeyOf('$', "STARTDLG", "") + "=\"120*100\"\r\n" + KeyOf('$', "LTR", "LTR") + "=\"RTL\"\r\n";
  std::vector<uint8_t> block;
  std::vector<tavpack::MessagesProblem> problems;
  ASSERT_TRUE(tavpack::MakeMessagesBlock(Bytes(file), &block, &problems));

  MemoryOutput out;
  out.Write(module.data(), module.size());
  out.Write(block.data(), block.size());
  tavpack::ArchiveWriter writer(&out);
  ASSERT_TRUE(writer.WriteStart());
  ASSERT_TRUE(writer.WriteEnd());
  const std::string image = out.bytes;

  ArchiveFile archive;
  ASSERT_TRUE(Open(archive, image));
  // The archive reader must skip both the module and the messages block, so the archive starts at
  // their combined length.
  EXPECT_EQ(archive.startOffset, static_cast<int64_t>(module.size() + block.size()));
  archive.Close();

  LoadMessages(path.c_str());
  ASSERT_TRUE(HasMessages());
  EXPECT_STREQ(LoadText(125), "Schlie\"\\en");
  DialogScale scale = GetDialogScale("STARTDLG");
  EXPECT_EQ(scale.x, 120);
  EXPECT_EQ(scale.y, 100);
  EXPECT_TRUE(MessagesRightToLeft());
  // The block is found right where the module ends, before the archive.
  EXPECT_EQ(FindMessagesBlock(path.c_str()), static_cast<int64_t>(module.size()));
}

// The list of dialog texts and the templates are one source of truth: every
// caption and control text of dialogs.rc, in order, is in dialog_texts.def.
TEST(DialogTexts, MatchTheTemplates) {
  std::ifstream rc(TAV_SOURCE_DIR "/src/res/dialogs.rc");
  // The test is skipped, not failed, when the source tree has no dialogs.rc.
  if (!rc) GTEST_SKIP() << "no dialog templates in this tree";
  std::vector<std::string> fromTemplates;
  std::string line, dialog;
  while (std::getline(rc, line)) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    // A line whose second word is DIALOG starts a dialog, and its first word becomes the context
    // for the texts that follow.
    if (second == "DIALOG") dialog = first;
    size_t quote = line.find('"');
    bool text = line.find("CAPTION") != std::string::npos || line.find("CONTROL") != std::string::npos;
    // Only CAPTION and CONTROL lines that have a quote and come after a dialog start are counted.
    if (!text || quote == std::string::npos || dialog.empty()) continue;
    std::string value;
    size_t i = quote + 1;
    for (; i < line.size(); ++i) {
      // In a resource string a doubled quote stands for one quote, and a single quote ends the
      // value. For example, "Say ""Hi""" gives Say "Hi".
      if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        value += '"';
        ++i;
      } else if (line[i] == '"') {
        break;
      } else {
        value += line[i];
      }
    }
    // Empty texts are skipped, and each entry is stored as dialog|text to match the form built
    // from dialog_texts.def.
    if (!value.empty()) fromTemplates.push_back(dialog + "|" + value);
  }
  std::vector<std::string> listed;
#define TAV_DIALOG_TEXT(d, t) listed.push_back(std::string(d) + "|" + t);
#include "res/dialog_texts.def"
#undef TAV_DIALOG_TEXT
  // The vectors are compared as a whole, so order counts as well as content.
  EXPECT_EQ(fromTemplates, listed);
}

}  // namespace
