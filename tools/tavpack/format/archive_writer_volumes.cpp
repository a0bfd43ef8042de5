// Where one volume's archive ends and the next one's begins: every volume
// is a whole archive (marker, main header, blocks, end block), and a file's
// data cut at a volume's end goes on behind a copy of its header in the
// next. Each part's header is finished before its volume is left, so a
// rewrite never reaches into a closed volume.
#include "tavpack/format/archive_writer.h"

#include "util/crc32.h"

namespace tavpack {

void ArchiveWriter::SetVolumes(bool newNames) {
  main_.volume = true;
  main_.newVolumeNames = newNames;
}

bool ArchiveWriter::WriteMainHeader() {
  if (!out_->Write(tav::kMarker, tav::kMarkerSize) || !WriteBytes(BuildMainHeader(main_)))
    return false;
  volumeDataStart_ = out_->Position();
  return true;
}

EndHeader ArchiveWriter::NextEnd(bool nextVolume) const {
  EndHeader end;
  if (main_.volume) {
    end.nextVolume = nextVolume;
    end.hasVolumeNumber = true;
    end.volumeNumber = volumeNumber_;
  }
  return end;
}

bool ArchiveWriter::MakeRoom(uint64_t bytes, bool movable) {
  if (!main_.volume) return true;
  const uint64_t needed = bytes + BuildEndHeader(NextEnd(true)).size();
  if (out_->Room() >= needed) return true;
  if (movable && out_->Position() > volumeDataStart_ && StartNextVolume() &&
      out_->Room() >= needed) {
    return true;
  }
  outOfRoom_ = true;
  return false;
}

bool ArchiveWriter::StartNextVolume() {
  if (!WriteBytes(BuildEndHeader(NextEnd(true))) || !out_->NextVolume()) return false;
  ++volumeNumber_;
  return WriteMainHeader();
}

bool ArchiveWriter::SplitPart(PendingFile* pending) {
  // The part left behind holds the CRC of its own packed bytes; the last
  // part gets the file's CRC when the file is finished.
  FileHeader part = PartHeader(*pending);
  part.continuesInNext = true;
  if (!Rewrite(pending->partAt, pending->headerLength, part) || !StartNextVolume()) return false;
  FileHeader next = pending->header;
  next.continuedFromPrevious = true;
  std::vector<uint8_t> bytes = BuildFileHeader(next);
  if (out_->Room() < bytes.size() + 1 + BuildEndHeader(NextEnd(true)).size()) {
    outOfRoom_ = true;
    return false;
  }
  pending->partAt = out_->Position();
  pending->partPacked = 0;
  pending->partCrc = kCrcInit;
  pending->continued = true;
  return WriteBytes(bytes);
}

}  // namespace tavpack
