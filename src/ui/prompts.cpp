/*
 * Turns the front end's dialog answers into decisions with run-wide side effects. A password typed
 * once is cached in g_cachedPassword and given to every later request. Yes to all and No to all
 * set flags in g_run, so later replace questions are answered without a dialog. Cancel in either
 * question sets g_run.abortState to kAbortRequested.
 */
#include "ui/prompts.h"

#include <cstring>

#include "shell/run_state.h"
#include "ui/frontend.h"
#include "util/fs.h"

char g_cachedPassword[kPasswordSize];

void WipeCachedPassword() {
  volatile char* p = g_cachedPassword;
  for (int i = 0; i < kPasswordSize; ++i) p[i] = 0;
}

// The dialog is shown only while the cache is empty, and it writes straight into the cache. A
// result of 0 wipes the cache and requests an abort. A negative result returns false and leaves
// the cache as the dialog left it.
bool AskPassword(int /*purpose*/, const char* name, char* out, int outSize) {
  if (g_cachedPassword[0] == '\0') {
    int result = CurrentFrontend().AskPasswordDialog(name, g_cachedPassword, kPasswordSize);
    // Forces a terminator in case the dialog filled all kPasswordSize bytes.
    g_cachedPassword[kPasswordSize - 1] = '\0';
    if (result == 0) {
      WipeCachedPassword();
      if (outSize > 0) out[0] = '\0';
      g_run.abortState = kAbortRequested;
      return false;
    }
    if (result < 0) {
      if (outSize > 0) out[0] = '\0';
      return false;
    }
  }
  // Even with a cached password, an out buffer of zero size gives false.
  if (outSize <= 0) return false;
  std::strncpy(out, g_cachedPassword, static_cast<size_t>(outSize) - 1);
  out[outSize - 1] = '\0';
  return out[0] != '\0';
}

bool AskNextVolume(char* name) { return CurrentFrontend().AskNextVolumeDialog(name); }

void AskReplace(ReplaceDecision* decision, char* name, uint32_t newSize, uint32_t newDosTime) {
  // The loop repeats only when a rename is cancelled; every other answer returns.
  for (;;) {
    ReplaceAnswer answer;
    if (g_run.overwriteAll != 0) {
      answer = kReplaceYes;
    } else if (g_run.skipExisting != 0) {
      answer = kReplaceNo;
    } else {
      answer = CurrentFrontend().AskReplaceDialog(name, newSize, newDosTime);
    }
    switch (answer) {
      case kReplaceYesToAll:
        g_run.overwriteAll = 1;
        [[fallthrough]];
      case kReplaceYes:
        ClearPathAttributes(name, nullptr);
        *decision = kDecisionReplace;
        return;
      case kReplaceNoToAll:
        g_run.skipExisting = 1;
        [[fallthrough]];
      case kReplaceNo:
        *decision = kDecisionSkip;
        return;
      case kReplaceRename:
        if (CurrentFrontend().AskRenameDialog(name)) {
          *decision = kDecisionRename;
          return;
        }
        continue;  // the rename was cancelled: ask again
      case kReplaceCancel:
        g_run.abortState = kAbortRequested;
        *decision = kDecisionCancel;
        return;
      default:
        return;
    }
  }
}
