/*
 * Runs one pack from parsed options to a finished output. Pack converts the names, lists the
 * entries and loads the comment, module and messages block before it creates any output, so a
 * rejected input leaves nothing on disk. It then passes the module-and-block prefix, the comment
 * and each entry to ArchiveBuilder writing through VolumeFiles. The first failure is reported
 * through WriteFailed, and then every volume written is removed. The progress line is cleared
 * before the summary lines go to standard output.
 */
#include "tavpack/cli/pack_command.h"

#include <chrono>
#include <cstdio>

#include "platform/platform.h"
#include "tavpack/archive_builder.h"
#include "tavpack/cli/entry_list.h"
#include "tavpack/cli/file_io.h"
#include "tavpack/cli/installer_inputs.h"
#include "tavpack/cli/progress.h"
#include "tavpack/cli/reporter.h"
#include "tavpack/cli/volume_files.h"

namespace tavpack {

namespace {

// A failed builder write means one of two things: the builder found the volume size too small, or
// writing the volume open at that moment failed.
void WriteFailed(const ArchiveBuilder& builder, const VolumeFiles& out, Reporter* report) {
  if (builder.VolumeTooSmall()) {
    report->Error("volumes of " + Count(out.VolumeSize(), "byte") +
                  " are too small: the installer module and the comment must fit into the"
                  " first, and a file's header with a byte of its data into any");
  } else {
    report->Error(Quoted(out.Current()) + ": cannot write");
  }
}

bool WriteEntries(const EntryList& list, const VolumeFiles* out, ArchiveBuilder* builder,
                  ConsoleProgress* progress, Reporter* report) {
  // entries and sources run in parallel. Index i of each describes the same item, one in the
  // writer's form and one with its path on disk.
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const ArchiveEntry& entry = list.entries[i];
    const SourceEntry& source = list.sources[i];
    progress->StartEntry(WideToConsole(source.archiveName));
    // Folders carry no data, so nothing is opened for them.
    if (entry.isDirectory) {
      if (!builder->AddDirectory(entry)) {
        WriteFailed(*builder, *out, report);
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
    switch (builder->AddFile(entry, &input, progress, &stored)) {
      case WriteResult::kOk:
        break;
      case WriteResult::kReadError:
        report->Error(Quoted(source.path) + ": cannot read the file");
        return false;
      case WriteResult::kWriteError:
        WriteFailed(*builder, *out, report);
        return false;
    }
    // A file that shrank after listing is stored short, with a warning. The missing bytes are
    // credited to progress, which was sized from the listed total, so its figure can still reach
    // its end.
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
  // No input bytes gives "-" instead of a division by zero; 250 out of 1000 gives "25.0%".
  if (in == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f%%", 100.0 * static_cast<double>(out) / static_cast<double>(in));
  return text;
}

}  // namespace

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

  // What the inputs are checked against: the file the output begins with.
  const std::u16string first =
      options.volumeSize != 0 ? FirstVolumeName(output, options.oldVolumeNames) : output;
  // The inputs, comment, module and messages file are each checked against first, which with
  // volumes is the first volume's name rather than OUTPUT itself.
  EntryList list;
  if (!ListEntries(options.inputs, first, &list, &report)) return false;
  CommentPayload comment;
  TimeRecord commentTime{};
  if (!commentName.empty()) {
    if (!LoadComment(commentName, first, &comment, &commentTime, &report)) return false;
    if (comment.bytes.empty())
      report.Warning(Quoted(commentName) + " is empty; no comment is stored");
  }
  // The module is loaded before the messages file, because the block is checked joined to it.
  std::vector<uint8_t> module;
  if (!moduleName.empty() && !LoadModule(moduleName, first, &module, &report)) return false;
  std::vector<uint8_t> messages;
  if (!messagesName.empty() &&
      !LoadMessagesBlock(messagesName, first, module, &messages, &report)) {
    return false;
  }

  VolumeFiles out(options.volumeSize, options.oldVolumeNames);
  if (!out.Create(output)) {
    report.Error(Quoted(out.Current()) + ": cannot create the file");
    return false;
  }
  // Drawn only when not quiet and stderr is a terminal; the reporter is handed the same object.
  ConsoleProgress progress(!options.quiet && ConsoleProgress::StderrIsTerminal(), list.totalBytes);
  report.SetProgress(&progress);
  BuildSettings settings;
  settings.level = options.level;
  settings.solid = options.solid;
  settings.volumes = options.volumeSize != 0;
  settings.newVolumeNames = !options.oldVolumeNames;
  ArchiveBuilder builder(&out, settings);
  // The module, then the messages block, which Start writes ahead of the archive.
  std::vector<uint8_t> prefix(module);
  prefix.insert(prefix.end(), messages.begin(), messages.end());
  bool ok = builder.Start(prefix, comment, commentTime);
  if (!ok) WriteFailed(builder, out, &report);
  // Each stage runs only while ok holds, so a run reports just its first failure.
  ok = ok && WriteEntries(list, &out, &builder, &progress, &report);
  if (ok && !builder.Finish()) {
    WriteFailed(builder, out, &report);
    ok = false;
  }
  progress.Finish();
  uint64_t archiveBytes = builder.ArchiveBytes();
  // A close failure is reported only when nothing failed before, so one run never gives two
  // errors.
  if (!out.Close() && ok) {
    report.Error(Quoted(out.Current()) + ": cannot write");
    ok = false;
  }
  if (!ok) {
    // Removes every volume created so far, not only the current one.
    out.RemoveAll();
    return false;
  }
  if (!options.quiet) {
    std::string summary = WideToConsole(output) + ": " +
                          (options.volumeSize != 0 ? Count(out.Count(), "volume") + ", " : "") +
                          Count(list.files, "file") + ", " +
                          Count(list.folders, "folder") + ", " +
                          Count(list.totalBytes, "byte") + " of data";
    if (!comment.bytes.empty()) summary += comment.utf16 ? ", comment in UTF-16" : ", comment";
    if (!module.empty()) summary += ", installer module";
    if (!messages.empty()) summary += ", messages block";
    std::printf("%s\n", summary.c_str());
    // Timed from the start of Pack, so listing and loading count toward the time.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char time[32];
    std::snprintf(time, sizeof(time), "%.2f s", seconds);
    std::printf("%s, %s in, %s out (%s), %s%s\n", Count(list.files, "file").c_str(),
                Count(list.totalBytes, "byte").c_str(), Count(archiveBytes, "byte").c_str(),
                Ratio(archiveBytes, list.totalBytes).c_str(), time,
                options.level == 0 ? ", stored" : options.solid ? ", solid" : "");
  }
  return true;
}

}  // namespace tavpack
