#include "tavpack/archive_builder.h"

#include <cstdint>

#include "tavpack/codec/file_packer.h"
#include "util/crc32.h"

namespace tavpack {

namespace {

// The file's data on its way to the packer, its CRC taken as it goes by.
class ChecksumInput : public InputStream {
 public:
  explicit ChecksumInput(InputStream* input) : input_(input) {}
  int64_t Read(void* buffer, size_t size) override {
    int64_t got = input_->Read(buffer, size);
    if (got > 0) crc_ = Crc32Update(crc_, buffer, static_cast<size_t>(got));
    return got;
  }
  uint32_t Crc() const { return ~crc_; }

 private:
  InputStream* input_;
  uint32_t crc_ = kCrcInit;
};

// The packed stream into the archive as it is made. A stream that reaches
// limit is refused there (the file will be stored), so what has been
// written is always less than the stored data that will cover it — unless
// the place where the file starts can no longer be rewritten (see
// ArchiveBuilder::AddFile), in which case the stream goes on.
class PackedOutput : public ByteSink {
 public:
  PackedOutput(ArchiveWriter* writer, PendingFile* pending, const OutputStream* out,
               uint64_t limit)
      : writer_(writer), pending_(pending), out_(out), limit_(limit) {}
  bool Put(const uint8_t* data, size_t size) override {
    if (written_ + size >= limit_ && out_->CanRewrite(pending_->headerAt)) {
      tooLarge_ = true;
      return false;
    }
    if (!writer_->WriteData(pending_, data, size)) {
      failed_ = true;
      return false;
    }
    written_ += size;
    return true;
  }
  uint64_t Written() const { return written_; }
  bool TooLarge() const { return tooLarge_; }
  bool Failed() const { return failed_; }

 private:
  ArchiveWriter* writer_;
  PendingFile* pending_;
  const OutputStream* out_;
  uint64_t limit_;
  uint64_t written_ = 0;
  bool tooLarge_ = false;
  bool failed_ = false;
};

}  // namespace

ArchiveBuilder::ArchiveBuilder(OutputStream* out, const BuildSettings& settings)
    : out_(out), settings_(settings), writer_(out) {
  if (settings.level > 0) packer_.reset(new FilePacker(settings.level, settings.solid));
  if (settings.volumes) writer_.SetVolumes(settings.newVolumeNames);
}

ArchiveBuilder::~ArchiveBuilder() = default;

bool ArchiveBuilder::Start(const std::vector<uint8_t>& prefix, const CommentPayload& comment,
                           const TimeRecord& commentTime) {
  std::vector<uint8_t> packedComment;
  bool commentPacked = packer_ != nullptr && !comment.bytes.empty() &&
                       packer_->PackComment(comment.bytes, &packedComment);
  if (out_->Room() < prefix.size()) {
    prefixTooLarge_ = true;
    return false;
  }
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
  PendingFile pending;
  if (!writer_.StartPackedFile(entry, packer_->Method(), packer_->NextIsSolid(), &pending))
    return WriteResult::kWriteError;
  bool mayStore = packer_->MayStore();
  ChecksumInput checked(data);
  PackedOutput packed(&writer_, &pending, out_, mayStore ? entry.size : UINT64_MAX);
  uint64_t taken = 0;
  switch (packer_->Pack(&checked, entry.size, &packed, observer, &taken)) {
    case LzEncoder::Result::kReadError:
      return WriteResult::kReadError;
    case LzEncoder::Result::kRefused:
      if (packed.Failed()) return WriteResult::kWriteError;
      break;
    case LzEncoder::Result::kDone:
      break;
  }
  bool keep = !packed.TooLarge() && (!mayStore || packed.Written() < taken ||
                                     !out_->CanRewrite(pending.headerAt));
  if (keep) {
    *stored = taken;
    // The parts in the volumes already closed say the size the file had
    // when it was started; a file that shrank since cannot be told.
    if (pending.continued && taken != entry.size) return WriteResult::kReadError;
    return writer_.FinishPackedFile(pending, taken, checked.Crc())
               ? WriteResult::kOk
               : WriteResult::kWriteError;
  }
  // Stored after all: the header is written again where it was, and the
  // data read a second time. With volumes, this is the one step that goes
  // back to an earlier place in the output; PackedOutput never refuses a
  // stream whose start lies in a closed volume (CanRewrite), so that file
  // simply stays packed.
  if (!data->Rewind()) return WriteResult::kReadError;
  if (!out_->Seek(pending.headerAt)) return WriteResult::kWriteError;
  WriteResult result = writer_.WriteFile(entry, data, nullptr, stored);
  // A file that shrank between the two readings would leave stale packed
  // bytes behind its data.
  if (result == WriteResult::kOk && *stored < packed.Written()) return WriteResult::kReadError;
  return result;
}

bool ArchiveBuilder::Finish() { return writer_.WriteEnd(); }

}  // namespace tavpack
