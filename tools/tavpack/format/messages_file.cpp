/*
 * Builds the translators' template and checks a translated messages file. KnownTexts lists the
 * string-table texts, the dialog texts with a size entry for each dialog, and a final layout
 * entry. KeyOf turns each text into the eight-digit key that MessagesTemplate writes and
 * MakeMessagesBlock looks up. MakeMessagesBlock puts the marker line before the file when needed,
 * then walks the file's lines and records every problem with its line and whether it is fatal.
 * Values are read through UnescapeMessages, so the check sees the bytes the module would.
 */
#include "tavpack/format/messages_file.h"

#include <cstring>
#include <map>

#include "report/format_conversions.h"
#include "ui/message_block.h"

namespace tavpack {

namespace {

struct KnownText {
  char kind;
  std::string context;  // empty for string-table texts
  std::string english;
  std::string label;    // what the template's comment calls it
};

std::vector<KnownText> KnownTexts() {
  std::vector<KnownText> texts;
#define TAV_STRING(id, text) texts.push_back({kKindString, "", text, "string " #id});
#include "res/strings.def"
#undef TAV_STRING
  std::string lastDialog;
// A size entry with an empty English text is added whenever the dialog differs from the previous
// one, so it comes before that run of texts; the template gives it the value 100*100.
#define TAV_DIALOG_TEXT(dialog, text)                                    \
  if (lastDialog != dialog) {                                            \
    texts.push_back({kKindDialog, dialog, "", dialog " size (X*Y percent)"}); \
    lastDialog = dialog;                                                 \
  }                                                                      \
  texts.push_back({kKindDialog, dialog, text, dialog});
#include "res/dialog_texts.def"
#undef TAV_DIALOG_TEXT
  texts.push_back({kKindDialog, "LTR", "LTR", "layout: \"RTL\" mirrors every dialog"});
  return texts;
}

std::string KeyOf(const KnownText& text) {
  char key[9];
  // An empty context is passed as null, so string-table texts are keyed by kind and English text
  // alone.
  FormatMessageKey(MessageKey(text.kind, text.context.empty() ? nullptr : text.context.c_str(),
                              text.english.c_str()),
                   key);
  return key;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool HasClosingQuote(const std::string& raw) {
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  bytes.push_back(0);
  // The length passed is raw.size(), so the appended zero is only a terminator and is never
  // searched.
  size_t length = UnescapeMessages(bytes.data(), raw.size());
  return std::memchr(bytes.data(), '"', length) != nullptr;
}

// The value of an entry line as the module reads it: unescaped, up to the
// last double quote.
std::string EntryValue(const std::string& raw) {
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  bytes.push_back(0);
  size_t length = UnescapeMessages(bytes.data(), raw.size());
  std::string value(reinterpret_cast<const char*>(bytes.data()), length);
  // The last quote ends the value and earlier quotes stay in it: raw a"b" gives a"b, and raw
  // Hello" gives Hello.
  size_t quote = value.rfind('"');
  return quote == std::string::npos ? value : value.substr(0, quote);
}

}  // namespace

std::string MessagesMarkerLine() { return std::string("**") + "*messages**"; }

std::string MessagesTemplate() {
  std::string out = MessagesMarkerLine() + "\r\n";
  out += "; Translation of the installer's texts. Replace each value between the\r\n"
         "; double quotes; keep the key. Escapes: \\n line feed, \\t tab, \\\" quote,\r\n"
         "; \\\\ backslash. Keep every %s, %d... of a text in the same order, or the\r\n"
         "; installer shows the English text. Lines not starting with a key are ignored.\r\n";
  for (const KnownText& text : KnownTexts()) {
    out += "\r\n; " + text.label + (text.english.empty() ? "" : ": " + Escaped(text.english)) + "\r\n";
    std::string value = text.english;
    if (text.kind == kKindDialog && text.english.empty()) value = "100*100";
    out += KeyOf(text) + "=\"" + Escaped(value) + "\"\r\n";
  }
  return out;
}

bool MakeMessagesBlock(const std::vector<uint8_t>& file, std::vector<uint8_t>* block,
                       std::vector<MessagesProblem>* problems) {
  problems->clear();
  block->clear();
  std::map<std::string, const KnownText*> known;
  std::vector<KnownText> texts = KnownTexts();
  for (const KnownText& text : texts) known.emplace(KeyOf(text), &text);

  const std::string marker = MessagesMarkerLine();
  // When the file already starts with the marker, its first line is that marker and is not added a
  // second time.
  bool hasMarker = file.size() >= marker.size() && std::memcmp(file.data(), marker.data(), marker.size()) == 0;
  if (!hasMarker) {
    block->assign(marker.begin(), marker.end());
    block->push_back('\r');
    block->push_back('\n');
  }
  block->insert(block->end(), file.begin(), file.end());
  bool ok = true;
  // A warning leaves ok as it is; a fatal problem sets it false, but checking goes on so that
  // every problem is listed.
  auto problem = [&](size_t line, const std::string& reason, bool fatal) {
    problems->push_back({line, reason, fatal});
    if (fatal) ok = false;
  };

  std::map<std::string, size_t> seen;
  size_t lineNumber = 0;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = start;
    while (end < file.size() && file[end] != '\r' && file[end] != '\n') ++end;
    ++lineNumber;
    std::string line(reinterpret_cast<const char*>(file.data()) + start, end - start);
    // CR LF is one line end in an editor, though two for the module.
    start = end + ((end + 1 < file.size() && file[end] == '\r' && file[end + 1] == '\n') ? 2 : 1);

    size_t zero = line.find('\0');
    if (zero != std::string::npos) {
      problem(lineNumber, "a zero byte; the installer would end the block here", true);
      break;
    }
    size_t hex = 0;
    while (hex < line.size() && IsHexDigit(line[hex])) ++hex;
    // 0a1b2c3d="x" passes with hex 8 and '=' at index 8; a line with no hex digits, only hex
    // digits, or another character after them is skipped without a report.
    if (hex == 0 || hex >= line.size() || line[hex] != '=') {
      // Only the first line of a file that begins with the marker may hold it; the marker anywhere
      // else would start a second block.
      if (lineNumber > 1 || !hasMarker) {
        if (line.find(marker) != std::string::npos)
          problem(lineNumber, "a second block marker", true);
      }
      continue;  // a comment, a blank line or the marker line
    }
    std::string key = line.substr(0, hex);
    if (hex != 8) {
      problem(lineNumber, "the key '" + key + "' must be eight hexadecimal digits", true);
      continue;
    }
    bool upper = false;
    for (char c : key) upper = upper || (c >= 'A' && c <= 'F');
    if (upper) {
      problem(lineNumber, "the key '" + key + "' has uppercase digits; it would never match", true);
      continue;
    }
    // The eight digits and '=' take indices 0 to 8, so the opening quote must be at index 9 and
    // the raw value starts at 10.
    if (line.size() < 10 || line[9] != '"') {
      problem(lineNumber, "no double quote after '='", true);
      continue;
    }
    std::string raw = line.substr(10);
    if (!HasClosingQuote(raw)) {
      problem(lineNumber, "no closing double quote at the end of the value", true);
      continue;
    }
    // Only keys that passed the format checks are recorded, so a malformed earlier line does not
    // make a later one a duplicate.
    auto first = seen.find(key);
    if (first != seen.end()) {
      problem(lineNumber, "the key " + key + " was given on line " + std::to_string(first->second) +
                              "; only that first entry counts", true);
      continue;
    }
    seen.emplace(key, lineNumber);
    auto text = known.find(key);
    // An unknown key is only a warning: ok stays true and the block can still be used.
    if (text == known.end()) {
      problem(lineNumber, "the key " + key + " belongs to no text of the installer", false);
      continue;
    }
    std::string value = EntryValue(raw);
    // Only string-table texts are compared for conversions; dialog texts and the size and layout
    // entries are not.
    if (text->second->kind == kKindString && !SameConversions(text->second->english.c_str(), value.c_str())) {
      problem(lineNumber, "the value does not keep the conversions (%s, %d...) of \"" +
                              Escaped(text->second->english) + "\"; the installer would show the English text",
              true);
    }
  }
  // The limit applies to the whole block, including any added marker line, and is reported against
  // the last line read.
  if (block->size() > kMaxMessagesBlock) {
    problem(lineNumber, "the block is " + std::to_string(block->size()) + " bytes; the installer reads only " +
                            std::to_string(kMaxMessagesBlock), true);
  }
  return ok;
}

}  // namespace tavpack
