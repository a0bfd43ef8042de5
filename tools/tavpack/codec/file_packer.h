// Packs the files of one archive, one after another, with the LZ encoder at
// the chosen level. In a solid archive every file is packed, each continuing
// the stream of the one before (a stored file would leave a gap in the
// window the next file's matches point into); otherwise the caller may
// store a file instead when its stream does not come out smaller.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/block_format.h"
#include "tavpack/codec/lz_encoder.h"
#include "tavpack/streams.h"

namespace tavpack {

class FilePacker {
 public:
  // level 1 to 5.
  FilePacker(int level, bool solid) : encoder_(level), level_(level), solid_(solid) {}

  // The file header's solid flag for the next file.
  bool NextIsSolid() const { return solid_ && !first_; }
  // Whether a file whose stream does not come out smaller may be stored.
  bool MayStore() const { return !solid_; }

  // The next file of the archive: size bytes of data (fewer when it ends
  // sooner, *taken tells), its stream to out as it is made; observer hears
  // of the bytes parsed.
  LzEncoder::Result Pack(InputStream* data, uint64_t size, ByteSink* out, CopyObserver* observer,
                         uint64_t* taken);

  // A comment on its own (never solid), before the first file; false when
  // packing does not shrink it.
  bool PackComment(const std::vector<uint8_t>& text, std::vector<uint8_t>* packed);

  uint8_t Method() const { return static_cast<uint8_t>(tav::kMethodStored + level_); }

 private:
  LzEncoder encoder_;
  int level_;
  bool solid_;
  bool first_ = true;
};

}  // namespace tavpack
