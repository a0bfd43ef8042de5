#include "report/format_conversions.h"

namespace {

// One argument-taking conversion, or 0 at the end of the text, or '!' for a
// '%' that ends the text. *p moves past what was read.
char NextConversion(const char** p) {
  const char* s = *p;
  for (;;) {
    while (*s != 0 && *s != '%') ++s;
    if (*s == 0) {
      *p = s;
      return 0;
    }
    ++s;
    while (*s == '-' || *s == '0' || *s == '#') ++s;
    while (*s >= '0' && *s <= '9') ++s;
    if (*s == '.') {
      ++s;
      while (*s >= '0' && *s <= '9') ++s;
    }
    char prefix = 0;
    while (*s == 'h' || *s == 'l' || *s == 'w') prefix = (*s == 'h' ? prefix : *s), ++s;
    if (*s == 0) {
      *p = s;
      return '!';
    }
    char type = *s++;
    switch (type) {
      case 's': *p = s; return prefix != 0 ? 'S' : 's';
      case 'S': *p = s; return 'S';
      case 'c': *p = s; return prefix != 0 ? 'C' : 'c';
      case 'C': *p = s; return 'C';
      case 'd': case 'i': case 'u': case 'x': case 'X': *p = s; return prefix == 'l' ? 'l' : 'n';
      case 'p': *p = s; return 'p';
      default: break;  // "%%" and unknown letters print themselves
    }
  }
}

}  // namespace

bool SameConversions(const char* english, const char* translated) {
  for (;;) {
    char a = NextConversion(&english);
    char b = NextConversion(&translated);
    if (a != b) return false;
    if (a == 0 || a == '!') return a == b;
  }
}
