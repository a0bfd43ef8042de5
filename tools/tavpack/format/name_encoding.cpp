#include "tavpack/format/name_encoding.h"

#include <algorithm>

#include "archive/block_format.h"
#include "platform/platform.h"
#include "tavpack/utf8.h"

namespace tavpack {

namespace {

// ---- Compact form -------------------------------------------------------------------
//
// The encoded bytes are: the high byte, then groups of up to four operations,
// each group a flags byte (two bits per operation, first operation in the top
// bits) followed by the operands of its operations:
//   0  one byte b: unit b
//   1  one byte b: unit high * 256 + b
//   2  two bytes, low first: the unit itself
//   3  L: L + 2 units copied from the narrow bytes at the same positions;
//      0x80 | L, C: L + 2 units high * 256 + ((narrow byte + C) & 0xFF)
// A shortest encoding for a given high byte comes from a shortest-path search
// over (units encoded, operations in the current group), because the cost of
// an operation is its operands plus one flags byte when it opens a group.

constexpr size_t kMaxRun = 0x7F + 2;

enum OpKind : uint8_t { kOpByte = 0, kOpHigh = 1, kOpWord = 2, kOpCopy = 3, kOpCopyShifted = 4 };

struct Op {
  OpKind kind;
  uint8_t length;      // units produced
  uint8_t correction;  // kOpCopyShifted only
};

size_t OperandBytes(OpKind kind) { return (kind == kOpWord || kind == kOpCopyShifted) ? 2 : 1; }

struct Step {
  uint32_t cost = UINT32_MAX;  // encoded bytes so far, the high byte excluded
  uint32_t fromUnits = 0;
  uint8_t fromGroup = 0;
  Op op{};
};

struct Plan {
  uint32_t cost = UINT32_MAX;
  uint8_t high = 0;
  std::vector<Op> ops;
};

// Runs that operation 3 can produce from position j, limited to the narrow
// name so that a copy never reads the separator or the encoded bytes.
size_t PlainRun(const std::u16string& name, const std::vector<uint8_t>& narrow, size_t j) {
  size_t k = j;
  while (k < name.size() && k < narrow.size() && k - j < kMaxRun && name[k] == narrow[k]) ++k;
  return k - j;
}

size_t ShiftedRun(const std::u16string& name, const std::vector<uint8_t>& narrow, size_t j,
                  uint8_t high, uint8_t* correction) {
  if (j >= name.size() || j >= narrow.size() || (name[j] >> 8) != high) return 0;
  *correction = static_cast<uint8_t>((name[j] & 0xFF) - narrow[j]);
  size_t k = j;
  while (k < name.size() && k < narrow.size() && k - j < kMaxRun && (name[k] >> 8) == high &&
         static_cast<uint8_t>(narrow[k] + *correction) == (name[k] & 0xFF)) {
    ++k;
  }
  return k - j;
}

Plan PlanForHigh(const std::u16string& name, const std::vector<uint8_t>& narrow, uint8_t high) {
  const size_t n = name.size();
  // steps[j * 4 + g]: best way to have encoded j units with g operations in
  // the open group (0 meaning that the next operation opens a new group).
  std::vector<Step> steps((n + 1) * 4);
  steps[0].cost = 0;
  for (size_t j = 0; j < n; ++j) {
    for (uint8_t g = 0; g < 4; ++g) {
      const Step& from = steps[j * 4 + g];
      if (from.cost == UINT32_MAX) continue;
      auto relax = [&](Op op) {
        uint32_t cost = from.cost + static_cast<uint32_t>(OperandBytes(op.kind)) + (g == 0 ? 1 : 0);
        Step& to = steps[(j + op.length) * 4 + (g + 1) % 4];
        if (cost < to.cost) {
          to.cost = cost;
          to.fromUnits = static_cast<uint32_t>(j);
          to.fromGroup = g;
          to.op = op;
        }
      };
      wchar16 unit = name[j];
      if (unit < 0x100) {
        relax({kOpByte, 1, 0});
      } else if ((unit >> 8) == high) {
        relax({kOpHigh, 1, 0});
      } else {
        relax({kOpWord, 1, 0});
      }
      size_t plain = PlainRun(name, narrow, j);
      for (size_t length = 2; length <= plain; ++length) {
        relax({kOpCopy, static_cast<uint8_t>(length), 0});
      }
      uint8_t correction = 0;
      size_t shifted = ShiftedRun(name, narrow, j, high, &correction);
      for (size_t length = 2; length <= shifted; ++length) {
        relax({kOpCopyShifted, static_cast<uint8_t>(length), correction});
      }
    }
  }
  Plan plan;
  plan.high = high;
  uint8_t bestGroup = 0;
  for (uint8_t g = 0; g < 4; ++g) {
    if (steps[n * 4 + g].cost < plan.cost) {
      plan.cost = steps[n * 4 + g].cost;
      bestGroup = g;
    }
  }
  for (size_t j = n, g = bestGroup; j > 0;) {
    const Step& step = steps[j * 4 + g];
    plan.ops.push_back(step.op);
    j = step.fromUnits;
    g = step.fromGroup;
  }
  std::reverse(plan.ops.begin(), plan.ops.end());
  return plan;
}

std::vector<uint8_t> Emit(const Plan& plan, const std::u16string& name) {
  std::vector<uint8_t> out;
  out.push_back(plan.high);
  size_t j = 0;
  size_t flagsAt = 0;
  for (size_t i = 0; i < plan.ops.size(); ++i) {
    const Op& op = plan.ops[i];
    if (i % 4 == 0) {
      flagsAt = out.size();
      out.push_back(0);
    }
    uint8_t code = op.kind == kOpCopyShifted ? kOpCopy : op.kind;
    out[flagsAt] |= static_cast<uint8_t>(code << (6 - 2 * (i % 4)));
    switch (op.kind) {
      case kOpByte:
      case kOpHigh:
        out.push_back(static_cast<uint8_t>(name[j] & 0xFF));
        break;
      case kOpWord:
        out.push_back(static_cast<uint8_t>(name[j] & 0xFF));
        out.push_back(static_cast<uint8_t>(name[j] >> 8));
        break;
      case kOpCopy:
        out.push_back(static_cast<uint8_t>(op.length - 2));
        break;
      case kOpCopyShifted:
        out.push_back(static_cast<uint8_t>(0x80 | (op.length - 2)));
        out.push_back(op.correction);
        break;
    }
    j += op.length;
  }
  return out;
}

// ---- Code pages -----------------------------------------------------------------------

// The name in a code page; true when converting it back gives the name again.
bool ToCodePage(uint32_t codePage, const std::u16string& name, std::vector<uint8_t>* out) {
  out->clear();
  // Four bytes per unit cover every code page the system can have as ANSI or OEM.
  std::vector<char> bytes(name.size() * 4 + 4);
  int written = plat::WideToMultiByte(codePage, name.c_str(), -1, bytes.data(),
                                      static_cast<int>(bytes.size()));
  if (written <= 0) return false;
  out->assign(bytes.begin(), bytes.begin() + (written - 1));
  std::vector<wchar16> back(name.size() + 2);
  int units =
      plat::MultiByteToWide(codePage, bytes.data(), -1, back.data(), static_cast<int>(back.size()));
  return units > 0 && static_cast<size_t>(units - 1) == name.size() &&
         std::equal(name.begin(), name.end(), back.begin());
}

// Replaces what a failed conversion would have given: ASCII kept, the rest "?".
std::vector<uint8_t> AsciiFallback(const std::u16string& name) {
  std::vector<uint8_t> out;
  for (wchar16 unit : name) out.push_back(unit < 0x80 ? static_cast<uint8_t>(unit) : '?');
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeCompactName(const std::u16string& name,
                                       const std::vector<uint8_t>& narrow) {
  // Every high byte that occurs is worth trying, and 0 as well: with it,
  // operation 3's shifted copy also covers characters below 0x100.
  bool tried[256] = {};
  Plan best;
  auto consider = [&](uint8_t high) {
    if (tried[high]) return;
    tried[high] = true;
    Plan plan = PlanForHigh(name, narrow, high);
    if (plan.cost < best.cost) best = std::move(plan);
  };
  consider(0);
  for (wchar16 unit : name) consider(static_cast<uint8_t>(unit >> 8));
  return Emit(best, name);
}

NameError BuildNameField(const std::u16string& name, NameField* out) {
  out->bytes.clear();
  out->unicode = false;
  if (name.empty()) return NameError::kEmpty;

  std::vector<uint8_t> narrow;
  bool exactOem = ToCodePage(plat::kCodePageOem, name, &narrow);
  if (narrow.empty()) narrow = AsciiFallback(name);
  std::vector<uint8_t> ansi;
  // The extractor makes its file name from the OEM bytes through the ANSI code
  // page; a character that is lost on that way needs the Unicode form too.
  bool exact = exactOem && ToCodePage(plat::kCodePageAnsi, name, &ansi);
  if (exact) {
    if (narrow.size() > kMaxNarrowName) return NameError::kTooLong;
    out->bytes = std::move(narrow);
    return NameError::kNone;
  }

  std::vector<uint8_t> compact;
  bool compactFits = name.size() <= kMaxCompactUnits && narrow.size() <= kMaxNarrowName;
  if (compactFits) {
    compact = narrow;
    compact.push_back(0);
    std::vector<uint8_t> encoded = EncodeCompactName(name, narrow);
    compact.insert(compact.end(), encoded.begin(), encoded.end());
    compactFits = compact.size() <= tav::kMaxNameField;
  }
  std::string utf8 = Utf16ToUtf8(name);
  bool utf8Fits = name.size() <= kMaxUtf8Units && utf8.size() <= tav::kMaxNameField;

  // On a tie the compact form wins: it keeps the OEM name as written here.
  if (compactFits && (!utf8Fits || compact.size() <= utf8.size())) {
    out->bytes = std::move(compact);
  } else if (utf8Fits) {
    out->bytes.assign(utf8.begin(), utf8.end());
  } else {
    return NameError::kTooLong;
  }
  out->unicode = true;
  return NameError::kNone;
}

}  // namespace tavpack
