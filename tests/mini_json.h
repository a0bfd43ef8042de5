// A small JSON reader for test data (the golden manifest): objects, arrays,
// strings (\u escapes become UTF-8), numbers, true, false, null.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tavpack/utf8.h"

namespace json {

struct Value {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> members;

  bool IsNull() const { return kind == kNull; }
  bool Has(const std::string& key) const { return members.count(key) != 0; }
  // A key that is missing, or a lookup on a value that is not an object, yields one shared static
  // null Value, so chained lookups such as v["a"]["b"] return null instead of throwing.
  const Value& operator[](const std::string& key) const {
    static const Value none;
    auto it = members.find(key);
    return it == members.end() ? none : it->second;
  }
  // Uses at(), so an index past the end throws std::out_of_range.
  const Value& operator[](size_t i) const { return items.at(i); }
  // The cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
  long long Int() const { return static_cast<long long>(number); }
};

class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}
  // Succeeds only when the whole text is one value, with trailing blanks allowed: "[1] x" fails
  // because at_ stops at the x.
  bool Parse(Value* out) {
    bool ok = ParseValue(out);
    SkipBlanks();
    return ok && at_ == s_.size();
  }

 private:
  void SkipBlanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) ++at_;
  }
  bool Literal(const char* word) {
    size_t n = std::char_traits<char>::length(word);
    if (s_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }
  // Fails only when fewer than four characters remain, and always moves past exactly four.
  bool Hex4(unsigned* out) {
    if (at_ + 4 > s_.size()) return false;
    *out = static_cast<unsigned>(strtoul(s_.substr(at_, 4).c_str(), nullptr, 16));
    at_ += 4;
    return true;
  }
  // Expects at_ on the opening quote and leaves it just past the closing one; text that ends
  // before a closing quote fails.
  bool ParseString(std::string* out) {
    if (s_[at_] != '"') return false;
    ++at_;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c != '\\') {
        *out += c;
        continue;
      }
      char e = s_[at_++];
      switch (e) {
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'u': {
          unsigned c1;
          if (!Hex4(&c1)) return false;
          std::u16string units(1, static_cast<char16_t>(c1));
          if (c1 >= 0xD800 && c1 < 0xDC00 && s_.compare(at_, 2, "\\u") == 0) {
            at_ += 2;
            unsigned c2;
            if (!Hex4(&c2)) return false;
            units += static_cast<char16_t>(c2);
          }
          *out += tavpack::Utf16ToUtf8(units);
          break;
        }
        // Any other escaped character, such as a quote, a backslash or a slash, is added as it
        // stands.
        default: *out += e; break;
      }
    }
    if (at_ >= s_.size()) return false;
    ++at_;
    return true;
  }
  bool ParseValue(Value* v) {
    SkipBlanks();
    if (at_ >= s_.size()) return false;
    char c = s_[at_];
    if (c == '{') {
      v->kind = Value::kObject;
      ++at_;
      SkipBlanks();
      if (s_[at_] == '}') return ++at_, true;
      for (;;) {
        SkipBlanks();
        std::string key;
        if (!ParseString(&key)) return false;
        SkipBlanks();
        if (s_[at_++] != ':') return false;
        // members[key] creates the member first, and the value is then parsed straight into it.
        if (!ParseValue(&v->members[key])) return false;
        SkipBlanks();
        if (s_[at_] == ',') { ++at_; continue; }
        if (s_[at_] == '}') return ++at_, true;
        return false;
      }
    }
    if (c == '[') {
      v->kind = Value::kArray;
      ++at_;
      SkipBlanks();
      if (s_[at_] == ']') return ++at_, true;
      for (;;) {
        // The item is appended before it is parsed, so a failure leaves a partial item; the whole
        // Parse still returns false.
        v->items.emplace_back();
        if (!ParseValue(&v->items.back())) return false;
        SkipBlanks();
        if (s_[at_] == ',') { ++at_; continue; }
        if (s_[at_] == ']') return ++at_, true;
        return false;
      }
    }
    if (c == '"') {
      v->kind = Value::kString;
      return ParseString(&v->text);
    }
    // The literal words are tried before any number.
    if (Literal("true")) { v->kind = Value::kBool; v->boolean = true; return true; }
    if (Literal("false")) { v->kind = Value::kBool; return true; }
    if (Literal("null")) return true;
    char* end = nullptr;
    // Any form that strtod accepts, such as a leading '+', parses as a number, and at_ moves to
    // wherever strtod stopped.
    v->number = strtod(s_.c_str() + at_, &end);
    if (end == s_.c_str() + at_) return false;
    v->kind = Value::kNumber;
    at_ = static_cast<size_t>(end - s_.c_str());
    return true;
  }

  // Only a reference is kept, so the text must outlive the Parser; json::Parse keeps it alive for
  // the whole call.
  const std::string& s_;
  size_t at_ = 0;
};

// On failure, out can still hold whatever was parsed before the error.
inline bool Parse(const std::string& text, Value* out) { return Parser(text).Parse(out); }

}  // namespace json
