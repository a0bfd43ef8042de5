/*
 * A printf-like formatter that writes into a fixed buffer. VFormatText walks the format, reads
 * flags, width, precision and a size letter into a Spec, then hands each conversion to PutNumber,
 * PutString, PutWideString or PutPadded. All of these write through one Output, which drops every
 * character past the buffer's room. The result is the count actually stored, not the length the
 * whole text would need. Wide text is reduced to ASCII, and any other unit becomes "?".
 */
#include "util/text_format.h"

namespace {

// Widths and precisions beyond this are taken as this: a text from a
// translation must not make the formatter spin over a huge padding.
constexpr int kMaxField = 65536;

class Output {
 public:
  // One byte is held back so the terminator always fits; with size 0 the room is 0 and nothing at
  // all is stored.
  Output(char* out, size_t size) : out_(out), room_(size > 0 ? size - 1 : 0) {}
  void Put(char c) {
    if (length_ < room_) out_[length_++] = c;
  }
  void Repeat(char c, int count) {
    for (; count > 0 && !Full(); count--) Put(c);
  }
  bool Full() const { return length_ >= room_; }
  size_t Length() const { return length_; }

 private:
  char* out_;
  size_t room_;
  size_t length_ = 0;
};

struct Spec {
  bool left = false;
  bool zero = false;
  bool prefix = false;
  int width = 0;
  int precision = -1;  // none
  bool isLong = false;
  bool wide = false;   // 'l' or 'w' before s / c, or capital S / C
  bool narrow = false; // 'h': overrides the capital forms
};

// The clamp is applied after each digit, so a long run of digits can never overflow int and ends
// as kMaxField.
int ReadNumber(const char** p) {
  int value = 0;
  for (; **p >= '0' && **p <= '9'; (*p)++) {
    value = value * 10 + (**p - '0');
    if (value > kMaxField) value = kMaxField;
  }
  return value;
}

int Length(const char* text) {
  int length = 0;
  while (text[length]) length++;
  return length;
}

// A field: sign or prefix, zeros, the characters, padded with blanks to the
// width on the side the flags say.
void PutPadded(Output* out, const Spec& spec, const char* sign, const char* digits, int digitCount,
               int zeros) {
  int signLength = Length(sign);
  // When the content is wider than the field this is negative, and Repeat then writes nothing.
  int padding = spec.width - signLength - zeros - digitCount;
  if (!spec.left) out->Repeat(' ', padding);
  for (int i = 0; i < signLength; i++) out->Put(sign[i]);
  out->Repeat('0', zeros);
  for (int i = 0; i < digitCount; i++) out->Put(digits[i]);
  if (spec.left) out->Repeat(' ', padding);
}

// Digits are produced least significant first and then reversed. Example: "%#06x" of 255 gives
// digits "ff" and sign "0x"; the body is 4, so 2 zeros fill the width of 6 and the output is
// "0x00ff".
void PutNumber(Output* out, const Spec& spec, uint32_t magnitude, bool negative, unsigned base,
               bool upper) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[32];
  int count = 0;
  // Like printf, a zero precision prints nothing for the value 0.
  if (!(magnitude == 0 && spec.precision == 0)) {
    do {
      reversed[count++] = alphabet[magnitude % base];
      magnitude /= base;
    } while (magnitude != 0);
  }
  char digits[32];
  for (int i = 0; i < count; i++) digits[i] = reversed[count - 1 - i];

  const char* sign = "";
  if (negative) {
    sign = "-";
  } else if (spec.prefix && base == 16 && count > 0 && !(count == 1 && digits[0] == '0')) {
    sign = upper ? "0X" : "0x";
  }
  int zeros = 0;
  // A given precision overrides the 0 flag. Example: "%08.3d" of 5 gives 2 zeros and 5 blanks: "
  // 005".
  if (spec.precision >= 0) {
    zeros = spec.precision > count ? spec.precision - count : 0;
  } else if (spec.zero && !spec.left) {
    int body = Length(sign) + count;
    zeros = spec.width > body ? spec.width - body : 0;
  }
  PutPadded(out, spec, sign, digits, count, zeros);
}

char AsciiOrQuestion(uint32_t unit) { return unit < 0x80 ? char(unit) : '?'; }

void PutString(Output* out, const Spec& spec, const char* text) {
  if (!text) text = "(null)";
  int length = 0;
  while (text[length] && (spec.precision < 0 || length < spec.precision)) length++;
  PutPadded(out, spec, "", text, length, 0);
}

void PutWideString(Output* out, const Spec& spec, const wchar16* text) {
  if (!text) {
    PutString(out, spec, nullptr);
    return;
  }
  int length = 0;
  while (text[length] && (spec.precision < 0 || length < spec.precision)) length++;
  int padding = spec.width - length;
  if (!spec.left) out->Repeat(' ', padding);
  for (int i = 0; i < length && !out->Full(); i++) out->Put(AsciiOrQuestion(text[i]));
  if (spec.left) out->Repeat(' ', padding);
}

// With 'l' the argument is read as unsigned long and only its low 32 bits are kept.
uint32_t ReadUnsigned(const Spec& spec, va_list* args) {
  if (spec.isLong) return uint32_t(va_arg(*args, unsigned long));
  return va_arg(*args, unsigned int);
}

}  // namespace

int VFormatText(char* outText, size_t size, const char* format, va_list argsIn) {
  Output out(outText, size);
  va_list args;
  va_copy(args, argsIn);
  const char* p = format ? format : "";
  // Once the buffer is full the loop stops, so the remaining arguments are never read.
  while (*p && !out.Full()) {
    if (*p != '%') {
      out.Put(*p++);
      continue;
    }
    p++;
    Spec spec;
    // Flags may repeat and come in any order. A '0' here is a flag, so the width digits start at
    // the first nonzero digit.
    for (;; p++) {
      if (*p == '-') {
        spec.left = true;
      } else if (*p == '0') {
        spec.zero = true;
      } else if (*p == '#') {
        spec.prefix = true;
      } else {
        break;
      }
    }
    spec.width = ReadNumber(&p);
    if (*p == '.') {
      p++;
      spec.precision = ReadNumber(&p);
    }
    if (*p == 'h') {
      spec.narrow = true;
      p++;
    } else if (*p == 'l') {
      spec.isLong = spec.wide = true;
      p++;
    } else if (*p == 'w') {
      spec.wide = true;
      p++;
    }
    char type = *p;
    if (type == '\0') break;  // a lone '%' at the end prints nothing
    p++;
    // Capital S and C take wide arguments unless 'h' asked for narrow ones.
    if ((type == 'S' || type == 'C') && !spec.narrow) spec.wide = true;
    switch (type) {
      case 's':
      case 'S':
        if (spec.wide && !spec.narrow) {
          PutWideString(&out, spec, va_arg(args, const wchar16*));
        } else {
          PutString(&out, spec, va_arg(args, const char*));
        }
        break;
      case 'c':
      case 'C': {
        // Both kinds arrive promoted to int.
        unsigned value = va_arg(args, unsigned int);
        // A wide character keeps its low 16 bits and prints as itself only below 0x80.
        char c = (spec.wide && !spec.narrow) ? AsciiOrQuestion(value & 0xFFFF) : char(value);
        PutPadded(&out, spec, "", &c, 1, 0);
        break;
      }
      case 'd':
      case 'i': {
        // With 'l' the long is cut to its low 32 bits before the sign is judged.
        int32_t value = spec.isLong ? int32_t(uint32_t(va_arg(args, long)))
                                    : int32_t(va_arg(args, int));
        // The magnitude of the most negative value fits the unsigned type.
        uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
        PutNumber(&out, spec, magnitude, value < 0, 10, false);
        break;
      }
      case 'u':
        PutNumber(&out, spec, ReadUnsigned(spec, &args), false, 10, false);
        break;
      case 'x':
      case 'X':
        PutNumber(&out, spec, ReadUnsigned(spec, &args), false, 16, type == 'X');
        break;
      case 'p': {
        uintptr_t value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        // All hex digits of the pointer, most significant first, upper case.
        char digits[2 * sizeof(void*)];
        // Two hex digits per pointer byte, always at full width and with no prefix, for example 16
        // digits for an 8-byte pointer.
        for (int i = 0; i < int(sizeof digits); i++) {
          digits[i] = "0123456789ABCDEF"[(value >> (4 * (int(sizeof digits) - 1 - i))) & 0xF];
        }
        PutPadded(&out, spec, "", digits, int(sizeof digits), 0);
        break;
      }
      default:
        out.Put(type);  // "%%" and unknown conversions print the character
        break;
    }
  }
  va_end(args);
  // Length is at most size - 1, so this index is always inside the buffer.
  if (size > 0) outText[out.Length()] = '\0';
  return int(out.Length());
}

int FormatText(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = VFormatText(out, size, format, args);
  va_end(args);
  return length;
}
