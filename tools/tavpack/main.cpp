// tavpack: writes Tav 2.9 archives of stored or packed entries and builds installers
// (the installer module followed by an archive whose comment is the script).
// The command line and the file system live here; the archive layout lives
// in archive_writer.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tavpack/archive_writer.h"
#include "tavpack/comment_text.h"
#include "tavpack/file_io.h"
#include "tavpack/file_packer.h"
#include "tavpack/file_tree.h"
#include "tavpack/messages_file.h"
#include "tavpack/name_encoding.h"
#include "tavpack/options.h"
#include "tavpack/progress.h"
#include "tavpack/sfx_module.h"
#include "tavpack/time_encoding.h"
#include "ui/message_block.h"
#include "util/time_record.h"

namespace tavpack {

namespace {

// A script that large is a mistake rather than a script; the reader holds
// the whole comment in memory.
constexpr uint64_t kMaxCommentSize = 16u << 20;

class Reporter {
 public:
  Reporter(bool quiet, ConsoleProgress* progress) : quiet_(quiet), progress_(progress) {}
  void Error(const std::string& text) {
    if (progress_ != nullptr) progress_->Finish();
    std::fprintf(stderr, "tavpack: error: %s\n", text.c_str());
  }
  void Warning(const std::string& text) {
    if (quiet_) return;
    if (progress_ != nullptr) progress_->Finish();
    std::fprintf(stderr, "tavpack: warning: %s\n", text.c_str());
  }
  void SetProgress(ConsoleProgress* progress) { progress_ = progress; }

 private:
  bool quiet_;
  ConsoleProgress* progress_;
};

std::string Count(uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string Quoted(const std::u16string& name) { return "'" + WideToConsole(name) + "'"; }

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

std::u16string LastComponent(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  for (char16_t& c : name) c = AsciiLower(c);
  return name;
}

// The output file may lie inside an input folder (an older archive, or the
// one about to be written): storing it would read a file while it is being
// replaced. It is left out; named as an input itself it is an error.
bool LeaveOutOutput(std::vector<SourceEntry>* entries, const std::u16string& output,
                    Reporter* report) {
  if (plat::GetAttributesW(output.c_str()) == plat::kInvalidAttributes) return true;
  std::u16string outputName = LastComponent(output);
  for (size_t i = 0; i < entries->size();) {
    const SourceEntry& entry = (*entries)[i];
    if (entry.isDirectory || LastComponent(entry.path) != outputName ||
        !SameFile(entry.path, output)) {
      ++i;
      continue;
    }
    if (entry.isInput) {
      report->Error(Quoted(entry.path) + " is the output file; it cannot be an input too");
      return false;
    }
    report->Warning(Quoted(entry.path) + " is the output file; it is not stored");
    entries->erase(entries->begin() + static_cast<std::ptrdiff_t>(i));
  }
  return true;
}

TimeRecord LocalTime(uint64_t fileTimeUtc) {
  TimeRecord record{};
  FileTimeToRecord(&record, fileTimeUtc);
  return record;
}

bool LoadComment(const std::u16string& path, const std::u16string& output, CommentPayload* out,
                 TimeRecord* time, Reporter* report) {
  if (SameFile(path, output)) {
    report->Error(Quoted(path) + " is the output file; it cannot be the comment too");
    return false;
  }
  plat::FindData found;
  std::vector<uint8_t> bytes;
  bool tooLarge = false;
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

// A messages file larger than this cannot be a block the installer reads.
constexpr uint64_t kMaxMessagesFile = 1u << 20;

// Reads and checks the messages file and makes sure the installer will find
// the block right after the module and the archive right after the block.
bool LoadMessagesBlock(const std::u16string& path, const std::u16string& output,
                       const std::vector<uint8_t>& module, std::vector<uint8_t>* block,
                       Reporter* report) {
  if (SameFile(path, output)) {
    report->Error(Quoted(path) + " is the output file; it cannot be the messages file too");
    return false;
  }
  std::vector<uint8_t> file;
  bool tooLarge = false;
  if (!ReadWholeFile(path, kMaxMessagesFile, &file, &tooLarge)) {
    report->Error(Quoted(path) + (tooLarge ? ": the messages file is far larger than a block may be"
                                           : ": cannot read the messages file"));
    return false;
  }
  std::vector<MessagesProblem> problems;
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
  std::vector<uint8_t> joined(module);
  joined.insert(joined.end(), block->begin(), block->end());
  uint64_t markerAt = 0;
  if (joined.size() > MaxModuleSize()) {
    report->Error(Quoted(path) + ": the module and the messages block together are larger than " +
                  std::to_string(MaxModuleSize()) +
                  " bytes; the installer would not find the archive after them");
    return false;
  }
  if (CheckModule(joined.data(), joined.size(), &markerAt) == ModuleProblem::kContainsMarker) {
    report->Error(Quoted(path) + ": the messages block holds the archive marker at offset " +
                  std::to_string(markerAt - module.size()) +
                  "; the installer would take that place for its archive");
    return false;
  }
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
    plat::RemoveFileW(path.c_str());
    return false;
  }
  return true;
}

struct Prepared {
  std::vector<SourceEntry> sources;
  std::vector<ArchiveEntry> entries;
  uint64_t totalBytes = 0;
  size_t files = 0;
  size_t folders = 0;
};

bool PrepareEntries(const Options& options, const std::u16string& output, Prepared* out,
                    Reporter* report) {
  std::string error;
  for (const std::string& argument : options.inputs) {
    std::u16string input;
    if (!ArgumentToWide(argument, &input)) {
      report->Error("'" + argument + "': the name is not valid text");
      return false;
    }
    if (!CollectInput(input, &out->sources, &error)) {
      report->Error(error);
      return false;
    }
  }
  if (!LeaveOutOutput(&out->sources, output, report)) return false;
  if (!SortEntries(&out->sources, &error)) {
    report->Error(error);
    return false;
  }
  for (const SourceEntry& source : out->sources) {
    ArchiveEntry entry;
    NameError nameError = ToArchiveEntry(source, &entry);
    if (nameError != NameError::kNone) {
      report->Error(Quoted(source.path) + (nameError == NameError::kEmpty
                                               ? ": the name is empty"
                                               : ": the name is too long to be stored"));
      return false;
    }
    if (EncodeModificationTime(entry.modified).clamped) {
      report->Warning(Quoted(source.path) +
                      ": the time lies outside 1980 to 2107; the nearest one is stored");
    }
    out->totalBytes += entry.size;
    ++(entry.isDirectory ? out->folders : out->files);
    out->entries.push_back(std::move(entry));
  }
  return true;
}

// Up to size bytes of the file: fewer when it has shrunk since.
bool ReadData(FileInput* input, uint64_t size, std::vector<uint8_t>* data) {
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

// Packs one file (packer given) or stores it.
WriteResult WriteOneFile(const ArchiveEntry& entry, FileInput* input, FilePacker* packer,
                         ArchiveWriter* writer, ConsoleProgress* progress, uint64_t* stored) {
  if (packer == nullptr) return writer->WriteFile(entry, input, progress, stored);
  std::vector<uint8_t> data;
  if (!ReadData(input, entry.size, &data)) return WriteResult::kReadError;
  PackedData packed = packer->Pack(data, progress);
  *stored = data.size();
  if (packed.stored) {
    MemoryInput memory(data);
    return writer->WriteFile(entry, &memory, nullptr, stored);
  }
  return writer->WritePackedFile(entry, packed.bytes, data.size(), packed.crc, packed.method,
                                 packed.solid)
             ? WriteResult::kOk
             : WriteResult::kWriteError;
}

bool WriteEntries(const Prepared& prepared, const std::u16string& output, FilePacker* packer,
                  ArchiveWriter* writer, ConsoleProgress* progress, Reporter* report) {
  for (size_t i = 0; i < prepared.entries.size(); ++i) {
    const ArchiveEntry& entry = prepared.entries[i];
    const SourceEntry& source = prepared.sources[i];
    progress->StartEntry(WideToConsole(source.archiveName));
    if (entry.isDirectory) {
      if (!writer->WriteDirectory(entry)) {
        report->Error(Quoted(output) + ": cannot write");
        return false;
      }
      continue;
    }
    FileInput input;
    if (!input.Open(source.path)) {
      report->Error(Quoted(source.path) + ": cannot open the file");
      return false;
    }
    uint64_t stored = 0;
    switch (WriteOneFile(entry, &input, packer, writer, progress, &stored)) {
      case WriteResult::kOk:
        break;
      case WriteResult::kReadError:
        report->Error(Quoted(source.path) + ": cannot read the file");
        return false;
      case WriteResult::kWriteError:
        report->Error(Quoted(output) + ": cannot write");
        return false;
    }
    if (stored != entry.size) {
      report->Warning(Quoted(source.path) + ": the file became shorter while it was read; " +
                      std::to_string(stored) + " of " + std::to_string(entry.size) +
                      " bytes are stored");
      progress->OnCopied(entry.size - stored);
    }
  }
  return true;
}

std::string Ratio(uint64_t out, uint64_t in) {
  if (in == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f%%", 100.0 * static_cast<double>(out) / static_cast<double>(in));
  return text;
}

bool Pack(const Options& options) {
  auto started = std::chrono::steady_clock::now();
  Reporter report(options.quiet, nullptr);
  std::u16string output, moduleName, commentName, messagesName;
  if (!ArgumentToWide(options.output, &output) || !ArgumentToWide(options.sfxModule, &moduleName) ||
      !ArgumentToWide(options.commentFile, &commentName) ||
      !ArgumentToWide(options.messagesFile, &messagesName)) {
    report.Error("a file name on the command line is not valid text");
    return false;
  }

  Prepared prepared;
  if (!PrepareEntries(options, output, &prepared, &report)) return false;
  CommentPayload comment;
  TimeRecord commentTime{};
  if (!commentName.empty()) {
    if (!LoadComment(commentName, output, &comment, &commentTime, &report)) return false;
    if (comment.bytes.empty())
      report.Warning(Quoted(commentName) + " is empty; no comment is stored");
  }
  std::vector<uint8_t> module;
  if (!moduleName.empty() && !LoadModule(moduleName, output, &module, &report)) return false;
  std::vector<uint8_t> messages;
  if (!messagesName.empty() &&
      !LoadMessagesBlock(messagesName, output, module, &messages, &report)) {
    return false;
  }

  FileOutput out;
  if (!out.Create(output)) {
    report.Error(Quoted(output) + ": cannot create the file");
    return false;
  }
  ConsoleProgress progress(!options.quiet && ConsoleProgress::StderrIsTerminal(),
                           prepared.totalBytes);
  report.SetProgress(&progress);
  ArchiveWriter writer(&out);
  std::unique_ptr<FilePacker> packer;
  if (options.level > 0) packer.reset(new FilePacker(options.level, options.solid));
  std::vector<uint8_t> packedComment;
  bool commentPacked =
      packer != nullptr && !comment.bytes.empty() && packer->PackComment(comment.bytes, &packedComment);
  bool ok = true;
  if (!out.Write(module.data(), module.size()) || !out.Write(messages.data(), messages.size()) ||
      !writer.WriteStart(options.solid) ||
      (!comment.bytes.empty() &&
       !writer.WriteComment(comment, commentTime, commentPacked ? &packedComment : nullptr,
                            commentPacked ? packer->Method() : tav::kMethodStored))) {
    report.Error(Quoted(output) + ": cannot write");
    ok = false;
  }
  uint64_t archiveStart = module.size() + messages.size();
  ok = ok && WriteEntries(prepared, output, packer.get(), &writer, &progress, &report);
  if (ok && !writer.WriteEnd()) {
    report.Error(Quoted(output) + ": cannot write");
    ok = false;
  }
  progress.Finish();
  uint64_t archiveBytes = out.Position() - archiveStart;
  if (!out.Close() && ok) {
    report.Error(Quoted(output) + ": cannot write");
    ok = false;
  }
  if (!ok) {
    plat::RemoveFileW(output.c_str());
    return false;
  }
  if (!options.quiet) {
    std::string summary = WideToConsole(output) + ": " + Count(prepared.files, "file") + ", " +
                          Count(prepared.folders, "folder") + ", " +
                          Count(prepared.totalBytes, "byte") + " of data";
    if (!comment.bytes.empty()) summary += comment.utf16 ? ", comment in UTF-16" : ", comment";
    if (!module.empty()) summary += ", installer module";
    if (!messages.empty()) summary += ", messages block";
    std::printf("%s\n", summary.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char time[32];
    std::snprintf(time, sizeof(time), "%.2f s", seconds);
    std::printf("%s, %s in, %s out (%s), %s%s\n", Count(prepared.files, "file").c_str(),
                Count(prepared.totalBytes, "byte").c_str(), Count(archiveBytes, "byte").c_str(),
                Ratio(archiveBytes, prepared.totalBytes).c_str(), time,
                options.level == 0 ? ", stored" : options.solid ? ", solid" : "");
  }
  return true;
}

}  // namespace

}  // namespace tavpack

int main(int argc, char** argv) {
  tavpack::Options options;
  std::string error;
  switch (tavpack::ParseOptions(argc, argv, &options, &error)) {
    case tavpack::ParseResult::kHelp:
      std::fputs(tavpack::HelpText(), stdout);
      return 0;
    case tavpack::ParseResult::kError:
      std::fprintf(stderr, "tavpack: %s\nTry 'tavpack --help'.\n", error.c_str());
      return 2;
    case tavpack::ParseResult::kRun:
      break;
  }
  if (!options.messagesTemplate.empty()) return tavpack::WriteTemplate(options.messagesTemplate) ? 0 : 1;
  return tavpack::Pack(options) ? 0 : 1;
}
