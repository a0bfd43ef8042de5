#include "tavpack/codec/file_packer.h"

#include <cstring>

#include "util/crc32.h"

namespace tavpack {

int64_t MemoryInput::Read(void* buffer, size_t size) {
  size_t n = data_.size() - at_ < size ? data_.size() - at_ : size;
  if (n != 0) memcpy(buffer, data_.data() + at_, n);
  at_ += n;
  return static_cast<int64_t>(n);
}

namespace {

void Report(void* context, uint64_t bytes) { static_cast<CopyObserver*>(context)->OnCopied(bytes); }

}  // namespace

PackedData FilePacker::Pack(const std::vector<uint8_t>& data, CopyObserver* observer) {
  PackedData out;
  out.crc = Crc32(data.data(), data.size());
  out.method = Method();
  out.solid = solid_ && !first_;
  first_ = false;
  out.bytes = encoder_.Encode(data.data(), data.size(), out.solid,
                              observer != nullptr ? Report : nullptr, observer);
  if (!solid_ && out.bytes.size() >= data.size()) {
    out.stored = true;
    out.bytes.clear();
    out.method = tav::kMethodStored;
  }
  return out;
}

bool FilePacker::PackComment(const std::vector<uint8_t>& text, std::vector<uint8_t>* packed) {
  LzEncoder encoder(level_);
  *packed = encoder.Encode(text.data(), text.size(), false);
  return packed->size() < text.size();
}

}  // namespace tavpack
