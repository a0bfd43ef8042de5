#include "tavpack/cli/progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tavpack {

namespace {

// Fits an 80-column terminal with the percentage in front.
constexpr size_t kNameColumns = 68;

}  // namespace

ConsoleProgress::ConsoleProgress(bool enabled, uint64_t totalBytes)
    : enabled_(enabled), total_(totalBytes) {}

bool ConsoleProgress::StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

void ConsoleProgress::StartEntry(const std::string& name) {
  if (!enabled_) return;
  name_ = name;
  Draw();
}

void ConsoleProgress::OnCopied(uint64_t bytes) {
  if (!enabled_) return;
  done_ += bytes;
  // Redrawn only when the shown figure changes, so that many small files do
  // not flood the terminal.
  int permille = total_ == 0 ? 1000 : static_cast<int>(done_ * 1000 / total_);
  if (permille != shownPermille_) Draw();
}

void ConsoleProgress::Draw() {
  int permille = total_ == 0 ? 1000 : static_cast<int>(done_ * 1000 / total_);
  if (permille > 1000) permille = 1000;
  shownPermille_ = permille;
  std::string name = name_;
  // Cut in front, where the folders are; the file name is the telling part.
  // Stepping over UTF-8 continuation bytes keeps characters whole.
  if (name.size() > kNameColumns) {
    size_t cut = name.size() - (kNameColumns - 3);
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;
    name = "..." + name.substr(cut);
  }
  char line[128];
  int length = std::snprintf(line, sizeof(line), "\r%3d.%d%% ", permille / 10, permille % 10);
  std::string text = std::string(line, static_cast<size_t>(length)) + name;
  size_t visible = text.size();
  if (visible < lineLength_) text.append(lineLength_ - visible, ' ');
  lineLength_ = visible;
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

void ConsoleProgress::Finish() {
  if (!enabled_ || lineLength_ == 0) return;
  std::string blank = "\r" + std::string(lineLength_, ' ') + "\r";
  std::fputs(blank.c_str(), stderr);
  std::fflush(stderr);
  lineLength_ = 0;
  shownPermille_ = -1;
}

}  // namespace tavpack
