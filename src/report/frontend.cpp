#include "report/frontend.h"

namespace {

// Shows nothing and declines every question: what a program gets before it
// installs a front end of its own.
class SilentFrontend : public Frontend {
 public:
  void AppendLogLine(bool, const char*) override {}
  void SetProgress(unsigned) override {}
  bool AskRetryWrite(const char*, const char*) override { return false; }
  int AskPasswordDialog(const char*, char*, int) override { return -1; }
  bool AskNextVolumeDialog(char*) override { return false; }
  ReplaceAnswer AskReplaceDialog(const char*, uint32_t, uint32_t) override {
    return kReplaceNotShown;
  }
  bool AskRenameDialog(char*) override { return false; }
};

SilentFrontend g_silentFrontend;
Frontend* g_frontend = &g_silentFrontend;

}  // namespace

Frontend& CurrentFrontend() { return *g_frontend; }

void InstallFrontend(Frontend* frontend) { g_frontend = frontend != nullptr ? frontend : &g_silentFrontend; }
