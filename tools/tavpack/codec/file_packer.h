// Packs the files of one archive, one after another, with the LZ encoder at
// the chosen level, and says how each is to be written: packed, or stored
// when packing would not make it smaller. In a solid archive every file is
// packed, each continuing the stream of the one before (a stored file would
// leave a gap in the window the next file's matches point into).
#pragma once

#include <cstdint>
#include <vector>

#include "tavpack/format/archive_writer.h"
#include "tavpack/codec/lz_encoder.h"

namespace tavpack {

// A file's data from memory, for writing it stored after all.
class MemoryInput : public InputStream {
 public:
  explicit MemoryInput(const std::vector<uint8_t>& data) : data_(data) {}
  int64_t Read(void* buffer, size_t size) override;

 private:
  const std::vector<uint8_t>& data_;
  size_t at_ = 0;
};

struct PackedData {
  bool stored = false;  // write the data as it is (method 0x30)
  std::vector<uint8_t> bytes;  // the packed stream unless stored
  uint8_t method = 0;
  bool solid = false;  // the file header's solid flag
  uint32_t crc = 0;    // of the unpacked data
};

class FilePacker {
 public:
  // level 1 to 5.
  FilePacker(int level, bool solid) : encoder_(level), level_(level), solid_(solid) {}

  // The next file of the archive; observer hears of the bytes parsed.
  PackedData Pack(const std::vector<uint8_t>& data, CopyObserver* observer);

  // A comment on its own (never solid); false when packing does not shrink it.
  bool PackComment(const std::vector<uint8_t>& text, std::vector<uint8_t>* packed);

  uint8_t Method() const { return static_cast<uint8_t>(tav::kMethodStored + level_); }

 private:
  LzEncoder encoder_;
  int level_;
  bool solid_;
  bool first_ = true;
};

}  // namespace tavpack
