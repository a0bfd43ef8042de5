#include "textpanel/html_document.h"

#include <climits>
#include <cstring>

#include "platform/platform.h"
#include "textpanel/html_literals.h"
#include "textpanel/html_text.h"
#include "textpanel/tag_match.h"
#include "util/memory.h"

namespace {

// Windows 98 is build 1998; every Windows 95 release has a lower one.
constexpr uint32_t kFirstBuildWithUtf8 = 1998;

constexpr unsigned char kUtf8ByteOrderMark[kUtf8ByteOrderMarkLength] = {0xEF, 0xBB, 0xBF};

// Appends to the document in its block. The block is sized for the worst
// case, so nothing is ever cut; the bound only makes that checkable.
class DocumentWriter {
 public:
  DocumentWriter(char* block, size_t size) : block_(block), size_(size) {}
  void Append(const char* text) {
    for (; *text != 0 && length_ + 1 < size_; ++text) block_[length_++] = *text;
    block_[length_] = 0;
  }
  size_t Length() const { return length_; }

 private:
  char* block_;
  size_t size_;
  size_t length_ = 0;
};

}  // namespace

DocumentEncoding DocumentEncodingFor(bool windows9xPlatform, uint32_t buildNumber) {
  const bool windows95 = windows9xPlatform && (buildNumber & 0xFFFF) < kFirstBuildWithUtf8;
  return windows95 ? DocumentEncoding::kAnsi : DocumentEncoding::kUtf8;
}

bool EncodeBlockAsUtf8(char* block, size_t blockSize) {
  // The system calls count in int; such a document is far beyond any text
  // a script can hold anyway.
  if (blockSize <= kUtf8ByteOrderMarkLength || blockSize > INT_MAX / 3) return false;
  // UTF-16 units, then the UTF-8 bytes: the block is written only once both
  // conversions have succeeded, so a failure leaves the ANSI text whole.
  const size_t wideBytes = blockSize * sizeof(wchar16);
  char* scratch = static_cast<char*>(plat::HeapAllocate(wideBytes + blockSize));
  if (scratch == nullptr) return false;
  wchar16* wide = reinterpret_cast<wchar16*>(scratch);
  char* utf8 = scratch + wideBytes;
  const int capacity = static_cast<int>(blockSize);
  const int units = plat::MultiByteToWide(plat::kCodePageAnsi, block, -1, wide, capacity);
  // The terminator is part of the source, so it is counted and written too.
  const int bytes = units > 0 ? plat::WideToMultiByte(plat::kCodePageUtf8, wide, units, utf8,
                                                      capacity - int(kUtf8ByteOrderMarkLength))
                              : 0;
  const bool encoded = bytes > 0;
  if (encoded) {
    std::memcpy(block, kUtf8ByteOrderMark, kUtf8ByteOrderMarkLength);
    std::memcpy(block + kUtf8ByteOrderMarkLength, utf8, static_cast<size_t>(bytes));
    const size_t end = kUtf8ByteOrderMarkLength + static_cast<size_t>(bytes);
    std::memset(block + end, 0, blockSize - end);
  }
  FreeMemory(scratch);
  return encoded;
}

char* BuildDocument(const char* text, DocumentEncoding encoding, ZeroedBlockAllocator allocate,
                    Utf8BlockEncoder encode) {
  const bool html = IsHtml(text);
  const size_t size = ConvertedTextSize(std::strlen(text));
  char* block = size != 0 ? static_cast<char*>(allocate(size)) : nullptr;
  if (block == nullptr) return nullptr;

  DocumentWriter document(block, size);
  document.Append(kDocumentStart);
  const bool declared = encoding == DocumentEncoding::kUtf8;
  size_t charsetName = 0;
  if (declared) {
    document.Append(kHeadFirstPart);
    charsetName = document.Length();
    document.Append(kHeadSecondPart);
  }
  const char* afterBlanks = text;
  while (*afterBlanks == ' ') ++afterBlanks;
  if (StartsWithNoCase(afterBlanks, kDocumentStart)) {
    // The author wrote a whole document; it goes on inside ours.
    document.Append(afterBlanks + sizeof(kDocumentStart) - 1);
  } else {
    document.Append(text);
    document.Append(kDocumentEnd);
  }
  // The style goes in front of everything, the character-set name with it.
  if (!html && PlainToHtml(block, size)) charsetName += sizeof(kDefaultStyle) - 1;
  if (declared && !encode(block, size)) block[charsetName] = '_';
  return block;
}
