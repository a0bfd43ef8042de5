/*
 * Checks the script reader's line, field, block and escape routines against tables of input text
 * and the pieces expected back. ReadScriptLine is driven in a loop, each call starting from the
 * position the previous one returned, until it returns null. SplitField is always called six times
 * per value, and a call past the end yields an empty field. Each block from ReadScriptBlock is a
 * heap buffer that the test releases with FreeMemory. Environment expansion is exercised through
 * TAV_SCRIPT_VAR, which the first test sets with plat::SetEnvVar.
 */
#include "shell/script_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "util/memory.h"

namespace {

// hadEquals holds what ReadScriptLine reported through its flag for that line.
struct Line {
  std::string name, value;
  bool hadEquals;
};

// Every line of script as the interpreter reads it.
std::vector<Line> ReadAll(const char* script) {
  std::vector<Line> lines;
  char name[kScriptLineSize], value[kScriptLineSize];
  // Starts true so that the check after the loop shows the final call wrote false.
  bool equals = true;
  // A null return marks the end of the script; the name and value of that call are not kept.
  for (const char* pos = script; (pos = ReadScriptLine(pos, name, value, &equals)) != nullptr;) {
    lines.push_back({name, value, equals});
  }
  EXPECT_FALSE(equals);  // cleared by the call that found the end
  return lines;
}

struct LineCase {
  const char* script;
  std::vector<Line> lines;
};

TEST(ScriptLineReader, LinesNamesAndValues) {
  ASSERT_TRUE(plat::SetEnvVar("TAV_SCRIPT_VAR", "expanded"));
  // Lines without "=" report false, keep the whole line as the name and are not expanded, as the
  // last case shows; empty lines come back as empty names rather than being skipped.
  const LineCase cases[] = {
      {"", {}},
      {"Title=a\r\nPath=b\r\n", {{"Title", "a", true}, {"Path", "b", true}}},
      {"Title=a\nPath=b\n", {{"Title", "a", true}, {"Path", "b", true}}},
      {"Title=a\nPath=b", {{"Title", "a", true}, {"Path", "b", true}}},
      // A lone CR takes the next character along.
      {"Title=a\rXPath=b", {{"Title", "a", true}, {"Path", "b", true}}},
      {"Title=a\r", {{"Title", "a", true}}},
      {"\n\nSilent\n", {{"", "", false}, {"", "", false}, {"Silent", "", false}}},
      // Later "=" belong to the value; nothing is trimmed.
      {"Text=a=b", {{"Text", "a=b", true}}},
      {" Title = x ", {{" Title ", " x ", true}}},
      {"Text=", {{"Text", "", true}}},
      {"=v", {{"", "v", true}}},
      {"Text=%TAV_SCRIPT_VAR%!", {{"Text", "expanded!", true}}},
      {"Text=%TAV_SCRIPT_UNSET%", {{"Text", "%TAV_SCRIPT_UNSET%", true}}},
      {"Remark without equals %TAV_SCRIPT_VAR%",
       {{"Remark without equals %TAV_SCRIPT_VAR%", "", false}}},
  };
  for (const LineCase& c : cases) {
    std::vector<Line> lines = ReadAll(c.script);
    // ASSERT ends the whole test on a count mismatch, so the loop below never indexes past either
    // vector.
    ASSERT_EQ(lines.size(), c.lines.size()) << c.script;
    for (size_t i = 0; i < lines.size(); i++) {
      EXPECT_EQ(lines[i].name, c.lines[i].name) << c.script << " line " << i;
      EXPECT_EQ(lines[i].value, c.lines[i].value) << c.script << " line " << i;
      EXPECT_EQ(lines[i].hadEquals, c.lines[i].hadEquals) << c.script << " line " << i;
    }
  }
}

TEST(ScriptLineReader, WithoutValueBufferTheWholeLineIsTheName) {
  char name[kScriptLineSize];
  bool equals = true;
  // With a null value buffer the "=" is not taken as a separator: the whole line, unexpanded, goes
  // into the name and the flag is cleared.
  const char* next = ReadScriptLine("Title=%TAV_SCRIPT_VAR%\r\nrest", name, nullptr, &equals);
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(name, "Title=%TAV_SCRIPT_VAR%");
  EXPECT_FALSE(equals);
  // The CRLF is consumed, so the returned position is the start of the next line.
  EXPECT_STREQ(next, "rest");
  EXPECT_EQ(ReadScriptLine(nullptr, name, nullptr, &equals), nullptr);
}

TEST(ScriptLineReader, OverlongLinesAreCutAndTheNextLineFollows) {
  // The cut keeps kScriptLineSize - 1 characters of the line, of which the five of "Text=" are not
  // part of the value; the remaining x's are skipped up to the newline, so "Title=t" is read next.
  std::string script = "Text=" + std::string(3 * kScriptLineSize, 'x') + "\nTitle=t";
  std::vector<Line> lines = ReadAll(script.c_str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "Text");
  EXPECT_EQ(lines[0].value.size(), static_cast<size_t>(kScriptLineSize) - 1 - 5);
  EXPECT_EQ(lines[1].name, "Title");
  EXPECT_EQ(lines[1].value, "t");
}

// Always six calls: once the value is used up, SplitField returns null and each later call with
// null leaves an empty field, which the "" row checks.
std::vector<std::string> SplitAll(const char* value) {
  std::vector<std::string> fields;
  char field[kScriptLineSize];
  const char* pos = value;
  for (int i = 0; i < 6; i++) {
    pos = SplitField(pos, field);
    fields.push_back(field);
  }
  return fields;
}

struct FieldCase {
  const char* value;
  std::vector<std::string> fields;  // the first ones; the rest are empty
};

TEST(ScriptFieldSplitter, Fields) {
  // A doubled quote inside a field gives one quote character, a quoted stretch keeps its commas
  // and loses its quotes, and a quote with no partner stays as written.
  const FieldCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a, \t b,c ", {"a", "b", "c "}},  // blanks skipped after a comma only
      {" a ,b", {" a ", "b"}},
      {"a,\"b, still b\",c", {"a", "b, still b", "c"}},
      {"\"\",x", {"", "x"}},
      {"\"\"", {""}},
      {"a,\"\"", {"a", ""}},
      {"\"\"x,y", {"\"x", "y"}},        // two quotes not alone: one quote character
      {"say \"\"hi\"\"", {"say \"hi\""}},
      {"a\"b,c", {"a\"b", "c"}},        // no partner: kept
      {"\"a,b", {"\"a", "b"}},
      {"x\"a,b\"y,z", {"xa,by", "z"}},  // a quoted stretch inside a field
      {"a,,b", {"a", "", "b"}},
      {"1,2,3,4,5,6,7", {"1", "2", "3", "4", "5", "6"}},  // a seventh is dropped
      {"P,\"C:\\Program Files\\app.exe\" -x,Sub,Desc", {"P", "C:\\Program Files\\app.exe -x", "Sub", "Desc"}},
  };
  for (const FieldCase& c : cases) {
    std::vector<std::string> fields = SplitAll(c.value);
    std::vector<std::string> expected = c.fields;
    // Padding with empty strings matches the empty fields returned after the end.
    expected.resize(6);
    EXPECT_EQ(fields, expected) << c.value;
  }
}

TEST(ScriptFieldSplitter, EndOfValue) {
  char field[kScriptLineSize];
  const char* value = "a";
  // For "a" the returned position points at the terminator rather than null, so the caller gets
  // the last field before learning that the end is reached.
  const char* next = SplitField(value, field);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(*next, 0);
  // The call made at the terminator returns null and empties the field.
  EXPECT_EQ(SplitField(next, field), nullptr);
  EXPECT_STREQ(field, "");
  EXPECT_EQ(SplitField(nullptr, field), nullptr);
}

struct BlockCase {
  const char* text;  // what follows the command's line
  const char* block;
};

TEST(ScriptBlockReader, Blocks) {
  // Every collected line ends in CRLF whatever the input used; trailing blanks are cut but leading
  // ones kept; a line starting with "}" ends the block; without one the block runs to the end of
  // the text; lines are not expanded.
  const BlockCase cases[] = {
      {"{\r\nline one\r\nline two\r\n}\r\nTitle=x", "line one\r\nline two\r\n"},
      {"{\nline one   \n  indented\n}\n", "line one\r\n  indented\r\n"},
      {"first\n{ not dropped\n} ends", "first\r\n{ not dropped\r\n"},
      {"{\n{\nx\n}", "x\r\n"},  // every "{" before the first collected line
      {"{\n\nafter empty\n}", "\r\nafter empty\r\n"},
      {"a=%TAV_SCRIPT_VAR%\nno end", "a=%TAV_SCRIPT_VAR%\r\nno end\r\n"},
      {"}", ""},
      {"", ""},
  };
  for (const BlockCase& c : cases) {
    // The block is a heap buffer, released after each case.
    char* block = ReadScriptBlock(c.text);
    EXPECT_STREQ(block, c.block) << c.text;
    FreeMemory(block);
  }
}

TEST(ScriptBlockReader, StopsCollectingWhenFull) {
  // Each collected line takes 1000 + 2 bytes with its CRLF, so the expected length is 65 × 1002 =
  // 65130: collecting stops after 65 whole lines rather than cutting a line.
  std::string line(1000, 'y');
  std::string text;
  for (int i = 0; i < 100; i++) text += line + "\n";
  char* block = ReadScriptBlock(text.c_str());
  const size_t length = std::string(block).size();
  EXPECT_LT(length, static_cast<size_t>(kScriptBlockSize));
  EXPECT_EQ(length, 65u * (line.size() + 2));
  FreeMemory(block);
}

TEST(ScriptEscapes, Decoder) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"two\\nlines", "two\nlines"},
      {"back\\\\slash", "back\\slash"},
      {"\\\\n", "\\n"},
      {"\\t stays", "\\t stays"},
      {"end\\", "end\\"},
  };
  for (const auto& c : cases) {
    char text[64];
    // DecodeEscapes rewrites its argument in place, so the literal is copied into a writable
    // buffer first.
    snprintf(text, sizeof(text), "%s", c.in);
    DecodeEscapes(text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
}

}  // namespace
