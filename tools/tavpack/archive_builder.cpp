#include "tavpack/archive_builder.h"

#include "tavpack/codec/file_packer.h"

namespace tavpack {

namespace {

// Up to size bytes of the file: fewer when it has shrunk since.
bool ReadData(InputStream* input, uint64_t size, std::vector<uint8_t>* data) {
  data->clear();
  uint8_t chunk[1 << 16];
  while (data->size() < size) {
    uint64_t left = size - data->size();
    int64_t got = input->Read(chunk, left < sizeof(chunk) ? static_cast<size_t>(left) : sizeof(chunk));
    if (got < 0) return false;
    if (got == 0) break;
    data->insert(data->end(), chunk, chunk + got);
  }
  return true;
}

}  // namespace

ArchiveBuilder::ArchiveBuilder(OutputStream* out, const BuildSettings& settings)
    : out_(out), settings_(settings), writer_(out) {
  if (settings.level > 0) packer_.reset(new FilePacker(settings.level, settings.solid));
}

ArchiveBuilder::~ArchiveBuilder() = default;

bool ArchiveBuilder::Start(const std::vector<uint8_t>& prefix, const CommentPayload& comment,
                           const TimeRecord& commentTime) {
  std::vector<uint8_t> packedComment;
  bool commentPacked = packer_ != nullptr && !comment.bytes.empty() &&
                       packer_->PackComment(comment.bytes, &packedComment);
  if (!out_->Write(prefix.data(), prefix.size())) return false;
  archiveStart_ = out_->Position();
  return writer_.WriteStart(settings_.solid) &&
         (comment.bytes.empty() ||
          writer_.WriteComment(comment, commentTime, commentPacked ? &packedComment : nullptr,
                               commentPacked ? packer_->Method() : tav::kMethodStored));
}

bool ArchiveBuilder::AddDirectory(const ArchiveEntry& entry) { return writer_.WriteDirectory(entry); }

WriteResult ArchiveBuilder::AddFile(const ArchiveEntry& entry, InputStream* data,
                                    CopyObserver* observer, uint64_t* stored) {
  if (packer_ == nullptr) return writer_.WriteFile(entry, data, observer, stored);
  std::vector<uint8_t> bytes;
  if (!ReadData(data, entry.size, &bytes)) return WriteResult::kReadError;
  PackedData packed = packer_->Pack(bytes, observer);
  *stored = bytes.size();
  if (packed.stored) {
    MemoryInput memory(bytes);
    return writer_.WriteFile(entry, &memory, nullptr, stored);
  }
  return writer_.WritePackedFile(entry, packed.bytes, bytes.size(), packed.crc, packed.method,
                                 packed.solid)
             ? WriteResult::kOk
             : WriteResult::kWriteError;
}

bool ArchiveBuilder::Finish() { return writer_.WriteEnd(); }

}  // namespace tavpack
