#include "tavpack/codec/file_packer.h"

namespace tavpack {

namespace {

void Report(void* context, uint64_t bytes) { static_cast<CopyObserver*>(context)->OnCopied(bytes); }

}  // namespace

LzEncoder::Result FilePacker::Pack(InputStream* data, uint64_t size, ByteSink* out,
                                   CopyObserver* observer, uint64_t* taken) {
  bool solid = NextIsSolid();
  first_ = false;
  return encoder_.Encode(data, size, solid, out, taken, observer != nullptr ? Report : nullptr,
                         observer);
}

bool FilePacker::PackComment(const std::vector<uint8_t>& text, std::vector<uint8_t>* packed) {
  // The files' encoder, not one more of its size: the comment starts the
  // state over, and so does the first file after it.
  *packed = encoder_.Encode(text.data(), text.size(), false);
  return packed->size() < text.size();
}

}  // namespace tavpack
