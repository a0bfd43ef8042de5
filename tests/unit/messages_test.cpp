// The messages block: keys, unescaping, entries, the search in a file, the
// size and layout entries, and the translated string table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "report/format_conversions.h"
#include "report/texts.h"
#include "temp_folder.h"
#include "ui/message_block.h"
#include "ui/messages.h"

namespace {

// Built from pieces so that the test program, too, holds no whole marker.
std::string MessagesMarker() { return std::string("**") + "*messages**"; }
// The trailing zero is appended on its own because a literal stops at its first zero byte. The
// marker is seven bytes, and one search case uses only its first five.
std::string ArchiveMarker() { return std::string("Ta") + "v!\x1A\x07" + std::string(1, '\0'); }

// Writes the bytes to a new or truncated file. It answers false when the file cannot be opened,
// when fewer bytes were written, or when closing fails.
bool WriteBinary(const std::string& path, const std::string& bytes) {
  plat::FileHandle h =
      plat::OpenFileA(path.c_str(), plat::kGenericWrite, 0, plat::kCreateAlways, 0);
  if (h == plat::kInvalidHandle) return false;
  uint32_t done = 0;
  bool ok = plat::WriteHandle(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &done) &&
            done == bytes.size();
  // CloseFileHandle is evaluated first, so the handle is closed even after a failed write.
  return plat::CloseFileHandle(h) && ok;
}

std::string Key(char kind, const char* context, const char* text) {
  char key[9];
  // FormatMessageKey fills the nine-byte buffer with an eight-character key and its terminator,
  // and the returned string copies it.
  FormatMessageKey(MessageKey(kind, context, text), key);
  return key;
}

// Builds one block line, key="value" then CR LF. The value goes in as given, so callers escape
// quotes and backslashes themselves.
std::string Entry(char kind, const char* context, const char* english, const std::string& value) {
  return Key(kind, context, english) + "=\"" + value + "\"\r\n";
}

// Loads a file of module bytes + block (+ whatever follows) for one test and
// frees the table afterwards.
class MessagesFile : public ::testing::Test {
 protected:
  void TearDown() override { FreeMessages(); }
  // Each call overwrites the same module.exe in the test's temp folder. True only means the bytes
  // were written, since the result of LoadMessages is not looked at.
  bool Load(const std::string& bytes) {
    std::string path = temp_.Path("module.exe");
    if (!WriteBinary(path, bytes)) return false;
    LoadMessages(path.c_str());
    return true;
  }
  // Translates into a 1024-byte buffer. A text without an entry comes back unchanged, as the later
  // tests expect.
  std::string Translated(char kind, const char* context, const char* text) {
    char out[1024];
    Translate(text, out, sizeof(out), context, kind);
    return out;
  }
  TempFolder temp_;
};

// The key depends on all three inputs; for example, the empty text under STARTDLG gives a
// different key from Install under the same context.
TEST(MessageKeys, AreTheCrcOfKindContextAndText) {
  struct Case {
    char kind;
    const char* context;
    const char* text;
    const char* key;
  } cases[] = {
      {'s', nullptr, "Close", "28968711"},
      {'$', "STARTDLG", "Install", "077e53df"},
      {'$', "STARTDLG", "", "3478d231"},
      {'$', "LTR", "LTR", "50a17ae8"},
  };
  for (const Case& c : cases) EXPECT_EQ(Key(c.kind, c.context, c.text), c.key) << c.text;
}

// Each CR and each LF becomes its own form feed, so CR LF gives two and a lone CR gives one.
TEST(MessageBlock, UnescapesAndTurnsLineEndsIntoFormFeeds) {
  struct Case {
    std::string raw;
    std::string text;
  } cases[] = {
      {"a\\nb", "a\nb"},
      {"a\\rb\\tc", "a\rb\tc"},
      {"q\\\"q\\\\", "q\"q\\"},
      {"\\x\\", "\\x\\"},                // unknown escape and a lone final backslash
      {"\\\\n", "\\n"},                  // an escaped backslash, then a plain n
      {"l1\r\nl2\n\nl3\r", "l1\f\fl2\f\fl3\f"},
      {std::string("ab\0cd", 5), "ab"},  // a zero byte ends the block
  };
  for (const Case& c : cases) {
    // A zero is appended after the raw bytes, and the length passed leaves it out. The result must
    // end in a zero of its own because c_str stops at the first one; for example, the four raw
    // bytes a\nb become the three bytes a, line feed, b.
    std::string buffer = c.raw + '\0';
    size_t length = UnescapeMessages(reinterpret_cast<uint8_t*>(&buffer[0]), c.raw.size());
    EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.raw;
    EXPECT_EQ(length, c.text.size()) << c.raw;
  }
}

// An entry is a key at the start of a line (the block start or after a form feed), followed at
// once by =". Its value ends at the last quote on the line, or at the line end when no closing
// quote follows.
TEST(MessageBlock, FindsEntriesByLowercaseKeyFirstOneWins) {
  const std::string key = Key('$', "STARTDLG", "Install");
  std::string upper = key;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  // Without letters, the uppercase copy would equal the key and the uppercase case would test
  // nothing.
  ASSERT_NE(upper, key);  // the key has letters
  struct Case {
    const char* name;
    std::string block;
    bool found;
    std::string value;
  } cases[] = {
      {"plain", "marker\f" + key + "=\"Zu\"\f", true, "Zu"},
      {"uppercase key never matches", upper + "=\"Zu\"\f", false, ""},
      {"first entry wins", key + "=\"Eins\"\f" + key + "=\"Zwei\"\f", true, "Eins"},
      {"inner quotes stay", key + "=\"a \"b\" c\"  trailing\f", true, "a \"b\" c"},
      {"escaped line feed inside", key + "=\"a\nb\"\f", true, "a\nb"},
      {"no closing quote", key + "=\"open\fnext\f", true, "open"},
      {"last line without line end", "x\f\f\f" + key + "=\"end\"", true, "end"},
      {"blank before = is no entry", key + " =\"x\"\f", false, ""},
      {"key inside a line is no entry", "# " + key + "=\"x\"\f", false, ""},
      {"no quote after =", key + "=x\f", false, ""},
  };
  for (const Case& c : cases) {
    char out[64] = "unchanged";
    char k[9];
    // The key is passed as a nine-byte array: its eight characters plus the terminator copied from
    // the string.
    std::memcpy(k, key.c_str(), 9);
    EXPECT_EQ(FindMessageValue(c.block.c_str(), k, out, sizeof(out)), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(std::string(out), c.value) << c.name;
    }
  }
}

TEST(MessageBlock, ValueIsCutToTheOutputBuffer) {
  const std::string key = Key('s', nullptr, "Close");
  std::string block = key + "=\"" + std::string(100, 'v') + "\"\f";
  char k[9];
  std::memcpy(k, key.c_str(), 9);
  char out[11];
  // out holds 11 bytes, so the 100-character value is cut to 10 characters plus the terminator,
  // and the call still reports the entry found.
  ASSERT_TRUE(FindMessageValue(block.c_str(), k, out, sizeof(out)));
  EXPECT_EQ(std::string(out), std::string(10, 'v'));
}

// Flags, width, precision and %% do not matter. Each remaining conversion must match in kind and
// order, so %s against %ls, a missing %s or an extra one fail, while %lu and %lx count as the
// same.
TEST(FormatConversions, MatchOnlyTheSameArgumentsInTheSameOrder) {
  struct Case {
    const char* english;
    const char* translated;
    bool same;
  } cases[] = {
      {"Extracting %s", "Entpacke %s", true},
      {"Extracting %s", "%s wird entpackt", true},
      {"Extracting %s", "Entpacke %-20.5s (100%%)", true},
      {"Extracting %s", "Entpacke", false},
      {"Extracting %s", "Entpacke %d", false},
      {"Extracting %s", "Entpacke %s %s", false},
      {"Extracting %s", "Entpacke %ls", false},
      {"Extracting %s", "Entpacke %", false},
      {"Close", "Schlie%sen", false},
      {"Close", "100% fertig", true},  // "% f" prints itself and takes nothing
      {"%d of %s", "%s: %d", false},
      {"%lu %c", "%lx %c", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameConversions(c.english, c.translated), c.same) << c.english << " / " << c.translated;
  }
}

TEST_F(MessagesFile, NoBlockKeepsEveryTextAndTheLayout) {
  // The module carries the archive marker but no block, so every text stays English. The layout
  // keeps its defaults: left to right, 100 by 100 percent, not scaled.
  ASSERT_TRUE(Load("MZ module without any block" + ArchiveMarker() + "rest"));
  EXPECT_FALSE(HasMessages());
  EXPECT_EQ(Translated('s', nullptr, "Close"), "Close");
  EXPECT_FALSE(MessagesRightToLeft());
  DialogScale scale = GetDialogScale("STARTDLG");
  EXPECT_EQ(scale.x, 100);
  EXPECT_EQ(scale.y, 100);
  EXPECT_FALSE(scale.scaled);
}

TEST_F(MessagesFile, WhereTheBlockStandsDecidesWhetherItIsFound) {
  // The block is the marker line plus one entry translating Close, so finding it shows up as a
  // changed translation.
  const std::string block = MessagesMarker() + "\r\n" + Entry('s', nullptr, "Close", "Zu");
  // 600000 filler bytes cover the longest prefix used. The block is found when it starts after
  // 523264 bytes and missed when it starts at 523265.
  const std::string filler(600000, 'x');
  struct Case {
    const char* name;
    std::string file;
    bool found;
  } cases[] = {
      {"right after the module", "MZ" + block + ArchiveMarker() + "data", true},
      {"after the archive", "MZ" + ArchiveMarker() + "data" + block, false},
      {"across the first chunk boundary", filler.substr(0, 8190) + block + ArchiveMarker(), true},
      {"across a later chunk boundary", filler.substr(0, 5 * 8176 + 8185) + block, true},
      {"at the last start searched", filler.substr(0, 523264) + block, true},
      {"one byte later", filler.substr(0, 523265) + block, false},
      {"archive head only (5 bytes) does not stop", "MZ" + ArchiveMarker().substr(0, 5) + block, true},
  };
  // The block counts only when it stands before the full archive marker; the five-byte head of
  // that marker does not end the search.
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.file)) << c.name;
    EXPECT_EQ(HasMessages(), c.found) << c.name;
    EXPECT_EQ(Translated('s', nullptr, "Close"), c.found ? "Zu" : "Close") << c.name;
    // The in-memory search gives the same answer as the chunked reader.
    int64_t at = SearchMessagesMarker(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size());
    // SearchMessagesMarker answers a negative offset when the marker is not found.
    EXPECT_EQ(at >= 0, c.found) << c.name;
  }
}

TEST_F(MessagesFile, RealLineBreakEndsAnEntryEscapedOneStaysInIt) {
  // Install's file text holds a backslash and n, which unescapes to a line feed inside the value.
  // Cancel's holds a real line feed, which becomes a line end and cuts the value to Abbre. Error's
  // inner quotes stay because the value runs to the last quote.
  ASSERT_TRUE(Load("MZ" + MessagesMarker() + "\n" +
                   Entry('$', "STARTDLG", "Install", "Instal\\nlieren") +
                   Key('$', "STARTDLG", "Cancel") + "=\"Abbre\nchen\"\n" +
                   Entry('s', nullptr, "Error", "Er \"gross\" ror") + ArchiveMarker()));
  EXPECT_EQ(Translated('$', "STARTDLG", "Install"), "Instal\nlieren");
  EXPECT_EQ(Translated('$', "STARTDLG", "Cancel"), "Abbre");
  EXPECT_EQ(Translated('s', nullptr, "Error"), "Er \"gross\" ror");
  // The kind and the context are part of the key.
  EXPECT_EQ(Translated('s', nullptr, "Install"), "Install");
  EXPECT_EQ(Translated('$', "LICENSEDLG", "Install"), "Install");
}

TEST_F(MessagesFile, TranslatesInPlace) {
  ASSERT_TRUE(Load("MZ" + MessagesMarker() + "\n" + Entry('$', "RENAMEDLG", "Rename", "Umbenennen")));
  char text[32] = "Rename";
  // Input and output share one buffer; a text without an entry is left as it was.
  Translate(text, text, sizeof(text), "RENAMEDLG", kKindDialog);
  EXPECT_STREQ(text, "Umbenennen");
  char other[32] = "Kept";
  Translate(other, other, sizeof(other), "RENAMEDLG", kKindDialog);
  EXPECT_STREQ(other, "Kept");
}

// The size entry is the dialog's entry with an empty text. "150" without a star keeps the
// defaults, "*150" gives x 0, signs give 0, letters after the digits are ignored, 100*100 counts
// as unscaled, and an over-long number stops at 10000.
TEST_F(MessagesFile, SizeEntryGivesThePercentages) {
  struct Case {
    const char* value;  // null: no size entry
    int x, y;
    bool scaled;
  } cases[] = {
      {"120*100", 120, 100, true},
      {"*150", 0, 150, true},
      {"150", 100, 100, false},
      {"100*100", 100, 100, false},
      {"80x*90y", 80, 90, true},
      {"-5*+7", 0, 0, true},
      {"99999999999*1", 10000, 1, true},  // saturated, never overflows
      {nullptr, 100, 100, false},
  };
  for (const Case& c : cases) {
    std::string block = "MZ" + MessagesMarker() + "\n";
    if (c.value != nullptr) block += Entry('$', "STARTDLG", "", c.value);
    // A LICENSEDLG entry of 200*200 follows every case, to show that only the named dialog's entry
    // is read.
    ASSERT_TRUE(Load(block + Entry('$', "LICENSEDLG", "", "200*200")));
    DialogScale scale = GetDialogScale("STARTDLG");
    EXPECT_EQ(scale.x, c.x) << (c.value ? c.value : "none");
    EXPECT_EQ(scale.y, c.y) << (c.value ? c.value : "none");
    EXPECT_EQ(scale.scaled, c.scaled) << (c.value ? c.value : "none");
  }
}

TEST_F(MessagesFile, LayoutEntryMustBeExactlyRtl) {
  struct Case {
    const char* value;
    bool rightToLeft;
  } cases[] = {{"RTL", true}, {"rtl", false}, {"LTR", false}, {"RTL ", false}};
  for (const Case& c : cases) {
    // The layout entry has kind $, context LTR and text LTR. Only the exact value RTL turns
    // right-to-left on; rtl and RTL with a trailing blank do not.
    ASSERT_TRUE(Load("MZ" + MessagesMarker() + "\n" + Entry('$', "LTR", "LTR", c.value)));
    EXPECT_EQ(MessagesRightToLeft(), c.rightToLeft) << c.value;
  }
}

// The English text comes from the id's string resource, so the entry's key matches what LoadText
// looks up. A translation is shown only when SameConversions accepts it; for example, "Fehler %s"
// for the plain "Error" of 126 is refused because it adds a %s.
TEST_F(MessagesFile, LoadTextTranslatesButNeverWithOtherConversions) {
  struct Case {
    uint32_t id;
    const char* value;
    const char* shown;
  } cases[] = {
      {125, "Zu", "Zu"},
      {101, "Entpacke %s", "Entpacke %s"},
      {101, "Entpacke %d", "Extracting %s"},
      {101, "Entpacke %s %s", "Extracting %s"},
      {101, "Entpacke", "Extracting %s"},
      {104, "Kopf von \"%s\" defekt", "Kopf von \"%s\" defekt"},
      {126, "Fehler %s", "Error"},
  };
  for (const Case& c : cases) {
    char english[256];
    ASSERT_GT(plat::LoadStringResource(c.id, english, sizeof(english)), 0);
    std::string escaped;
    // Quotes are escaped because Entry wraps the value in quotes as it stands.
    for (const char* p = c.value; *p; ++p) escaped += (*p == '"') ? std::string("\\\"") : std::string(1, *p);
    ASSERT_TRUE(Load("MZ" + MessagesMarker() + "\n" + Entry('s', nullptr, english, escaped)));
    EXPECT_STREQ(LoadText(c.id), c.shown) << c.value;
  }
  EXPECT_STREQ(LoadText(137), "");  // no such id
}

// LoadText hands out eight buffers in turn. The first eight results are distinct, and the ninth
// reuses the first.
TEST(LoadTextBuffers, TheNinthCallReusesTheFirstBuffer) {
  const char* texts[9];
  for (int i = 0; i < 9; ++i) texts[i] = LoadText(static_cast<uint32_t>(100 + i));
  for (int i = 0; i < 8; ++i) {
    for (int j = i + 1; j < 8; ++j) EXPECT_NE(texts[i], texts[j]);
  }
  EXPECT_EQ(texts[8], texts[0]);
  EXPECT_STREQ(texts[1], "Extracting %s");   // held texts stay valid for seven more calls
  EXPECT_STREQ(texts[0], "Unknown method in %s");  // the first buffer now holds id 108
}

}  // namespace
