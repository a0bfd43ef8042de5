// The pipeline from entries to an archive: what goes in front of it (an
// installer module and its messages block), the marker and main header, the
// comment, each folder and file (packed at the chosen level, or stored), and
// the end. The command line (cli/) finds the entries and opens the files;
// the builder sees only an output stream and one input stream per file, so
// tests drive it with memory buffers.
//
// Going back in the output: a file's header is written before its data and
// rewritten once the data's size and CRC are known, and a file whose packed
// stream grows to the size of its data is stored instead, over the packed
// bytes, from a second reading of its input. With volumes the output is a
// sequence of files (OutputStream::NextVolume), and the writer closes a
// volume only after the part of the entry in it has been finished: its
// header rewritten with the part's size and the continuation flags, and an
// end block naming the next volume. Both kinds of rewrite then stay within
// the open volume; where an entry's start lies in a volume already closed,
// OutputStream::CanRewrite says so and the entry stays packed.
#pragma once

#include <memory>
#include <vector>

#include "tavpack/format/archive_writer.h"
#include "tavpack/format/comment_text.h"
#include "util/time_record.h"

namespace tavpack {

class FilePacker;

struct BuildSettings {
  int level = 3;       // 0 stores every file; 1 (fastest) to 5 (best)
  bool solid = false;  // one packed stream through all files (level 1 to 5)
  bool volumes = false;  // the output is split (ArchiveWriter::SetVolumes)
  bool newVolumeNames = true;
};

class ArchiveBuilder {
 public:
  ArchiveBuilder(OutputStream* out, const BuildSettings& settings);
  ~ArchiveBuilder();
  ArchiveBuilder(const ArchiveBuilder&) = delete;
  ArchiveBuilder& operator=(const ArchiveBuilder&) = delete;

  // prefix (the installer module and messages block, or nothing) as it is,
  // then the marker, the main header and, unless comment is empty, the
  // comment (packed when that makes it smaller).
  bool Start(const std::vector<uint8_t>& prefix, const CommentPayload& comment,
             const TimeRecord& commentTime);
  bool AddDirectory(const ArchiveEntry& entry);
  // At most entry.size bytes of data; *stored tells how many there were (fewer
  // when the file shrank since its size was taken). observer hears of the
  // bytes as they are taken in.
  WriteResult AddFile(const ArchiveEntry& entry, InputStream* data, CopyObserver* observer,
                      uint64_t* stored);
  bool Finish();

  // A write failed because a volume was too small for what had to go into
  // it: the prefix, the comment, or a header with a byte of its data.
  bool VolumeTooSmall() const { return prefixTooLarge_ || writer_.OutOfRoom(); }

  // Bytes from the marker to where the output stands now.
  uint64_t ArchiveBytes() const { return out_->Position() - archiveStart_; }

 private:
  OutputStream* out_;
  BuildSettings settings_;
  ArchiveWriter writer_;
  std::unique_ptr<FilePacker> packer_;
  uint64_t archiveStart_ = 0;
  bool prefixTooLarge_ = false;
};

}  // namespace tavpack
