/*
 * Reads and checks the files that travel with a pack run: the comment, the installer module and
 * the messages block. Each loader first refuses the output's own name, then reads the file whole
 * under a size cap. It reports any failed read or check through the Reporter and returns false.
 * LoadMessagesBlock takes the module that LoadModule read, because it checks the two joined as the
 * installer will see them. WriteTemplate stands apart and only writes the template text to a new
 * file.
 */
#include "tavpack/cli/installer_inputs.h"

#include "platform/platform.h"
#include "tavpack/cli/file_io.h"
#include "tavpack/format/messages_file.h"
#include "tavpack/format/sfx_module.h"
#include "tavpack/format/time_encoding.h"
#include "ui/message_block.h"

namespace tavpack {

namespace {

// A script that large is a mistake rather than a script; the reader holds
// the whole comment in memory.
constexpr uint64_t kMaxCommentSize = 16u << 20;

// A messages file larger than this cannot be a block the installer reads.
constexpr uint64_t kMaxMessagesFile = 1u << 20;

// Starts from a value-initialized record, which FileTimeToRecord then fills from the file time.
TimeRecord LocalTime(uint64_t fileTimeUtc) {
  TimeRecord record{};
  FileTimeToRecord(&record, fileTimeUtc);
  return record;
}

}  // namespace

bool LoadComment(const std::u16string& path, const std::u16string& output, CommentPayload* out,
                 TimeRecord* time, Reporter* report) {
  // Checked first, so the file about to be written is never read as the comment.
  if (SameFile(path, output)) {
    report->Error(Quoted(path) + " is the output file; it cannot be the comment too");
    return false;
  }
  plat::FindData found;
  std::vector<uint8_t> bytes;
  bool tooLarge = false;
  // FindOne supplies both the directory bit and the modification time kept for the comment. A
  // folder, a missing path or a failed read all give one error, and tooLarge picks the 16 MiB
  // wording.
  if (!FindOne(path, &found) || (found.attributes & plat::kAttrDirectory) != 0 ||
      !ReadWholeFile(path, kMaxCommentSize, &bytes, &tooLarge)) {
    report->Error(Quoted(path) + (tooLarge ? ": the comment file is larger than 16 MiB"
                                           : ": cannot read the comment file"));
    return false;
  }
  *out = PrepareComment(bytes);
  *time = LocalTime(found.modification);
  return true;
}

bool LoadModule(const std::u16string& path, const std::u16string& output,
                std::vector<uint8_t>* module, Reporter* report) {
  if (SameFile(path, output)) {
    report->Error(Quoted(path) + " is the output file; it cannot be the module too");
    return false;
  }
  bool tooLarge = false;
  // A read that stops only because the file passes MaxModuleSize is not final here: it falls
  // through as kTooLarge, so the error names the limit.
  if (!ReadWholeFile(path, MaxModuleSize(), module, &tooLarge) && !tooLarge) {
    report->Error(Quoted(path) + ": cannot read the installer module");
    return false;
  }
  uint64_t markerAt = 0;
  ModuleProblem problem =
      tooLarge ? ModuleProblem::kTooLarge : CheckModule(module->data(), module->size(), &markerAt);
  switch (problem) {
    case ModuleProblem::kNone:
      return true;
    case ModuleProblem::kEmpty:
      report->Error(Quoted(path) + ": the installer module is empty");
      break;
    case ModuleProblem::kTooSmall:
      report->Error(Quoted(path) + ": the installer module is too small to be one");
      break;
    case ModuleProblem::kTooLarge:
      report->Error(Quoted(path) + ": the installer module is larger than " +
                    std::to_string(MaxModuleSize()) +
                    " bytes; the installer would not find the archive after it");
      break;
    case ModuleProblem::kContainsMarker:
      report->Error(Quoted(path) + ": the installer module contains the archive marker at offset " +
                    std::to_string(markerAt) +
                    "; the installer would take that place for its archive");
      break;
  }
  return false;
}

bool LoadMessagesBlock(const std::u16string& path, const std::u16string& output,
                       const std::vector<uint8_t>& module, std::vector<uint8_t>* block,
                       Reporter* report) {
  if (SameFile(path, output)) {
    report->Error(Quoted(path) + " is the output file; it cannot be the messages file too");
    return false;
  }
  std::vector<uint8_t> file;
  bool tooLarge = false;
  // This cap only bounds memory; the size rule that matters is applied to module plus block
  // further down.
  if (!ReadWholeFile(path, kMaxMessagesFile, &file, &tooLarge)) {
    report->Error(Quoted(path) + (tooLarge ? ": the messages file is far larger than a block may be"
                                           : ": cannot read the messages file"));
    return false;
  }
  std::vector<MessagesProblem> problems;
  // Problems are reported even when ok is true: non-fatal ones become warnings, and fatal ones
  // become errors.
  bool ok = MakeMessagesBlock(file, block, &problems);
  for (const MessagesProblem& problem : problems) {
    std::string text = Quoted(path) + ", line " + std::to_string(problem.line) + ": " + problem.reason;
    if (problem.fatal) {
      report->Error(text);
    } else {
      report->Warning(text);
    }
  }
  if (!ok) return false;
  // The installer sees module and block as one run of bytes, so the size limit and both marker
  // searches use the joined copy.
  std::vector<uint8_t> joined(module);
  joined.insert(joined.end(), block->begin(), block->end());
  uint64_t markerAt = 0;
  if (joined.size() > MaxModuleSize()) {
    report->Error(Quoted(path) + ": the module and the messages block together are larger than " +
                  std::to_string(MaxModuleSize()) +
                  " bytes; the installer would not find the archive after them");
    return false;
  }
  // The offset in the message is counted from the start of the block, by taking off the module's
  // length.
  if (CheckModule(joined.data(), joined.size(), &markerAt) == ModuleProblem::kContainsMarker) {
    report->Error(Quoted(path) + ": the messages block holds the archive marker at offset " +
                  std::to_string(markerAt - module.size()) +
                  "; the installer would take that place for its archive");
    return false;
  }
  // The block is in place only when the first messages marker found is exactly at module.size().
  // An earlier hit is reported as the module's own marker. A negative result means the search,
  // which ends at kLastMarkerStart, ran past a module that is too long.
  int64_t found = SearchMessagesMarker(joined.data(), joined.size());
  if (found != static_cast<int64_t>(module.size())) {
    report->Error(Quoted(path) +
                  (found >= 0 ? ": the installer module itself holds a messages marker at offset " +
                                    std::to_string(found) + "; the installer would read that instead"
                              : ": the installer module is larger than " +
                                    std::to_string(kLastMarkerStart) +
                                    " bytes; the installer would not find the block after it"));
    return false;
  }
  return true;
}

bool WriteTemplate(const std::string& name) {
  Reporter report(false, nullptr);
  std::u16string path;
  if (!ArgumentToWide(name, &path)) {
    report.Error("a file name on the command line is not valid text");
    return false;
  }
  std::string text = MessagesTemplate();
  FileOutput out;
  if (!out.Create(path) || !out.Write(text.data(), text.size()) || !out.Close()) {
    report.Error(Quoted(path) + ": cannot write the messages template");
    // Runs after any failed step, so no partial template is left.
    plat::RemoveFileW(path.c_str());
    return false;
  }
  return true;
}

}  // namespace tavpack
