/*
 * Turns the front end's dialog answers into decisions and their side effects on g_run. A cancelled
 * password or replace question requests an abort. The "to all" answers set flags that let later
 * AskReplace calls decide without asking.
 */
#include "report/prompts.h"

#include "report/frontend.h"
#include "report/run_state.h"
#include "util/fs.h"
#include "util/wipe.h"

bool AskPassword(int /*purpose*/, const char* name, char* out, int outSize) {
  if (outSize <= 0) return false;
  int result = CurrentFrontend().AskPasswordDialog(name, out, outSize);
  // Terminated whatever the dialog wrote, so the checks below always read a string.
  out[outSize - 1] = '\0';
  if (result == 0) {
    // The typed text may still stand in the buffer.
    WipeSecret(out, static_cast<size_t>(outSize));
    g_run.abortState = kAbortRequested;
    return false;
  }
  if (result < 0) out[0] = '\0';
  return out[0] != '\0';
}

bool AskNextVolume(char* name) { return CurrentFrontend().AskNextVolumeDialog(name); }

void AskReplace(ReplaceDecision* decision, char* name, uint32_t newSize, uint32_t newDosTime) {
  for (;;) {
    ReplaceAnswer answer;
    // overwriteAll is checked first, so it wins when both flags are set.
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
        // AskRenameDialog receives name as it stands, since only a confirmed rename returns.
        continue;  // the rename was cancelled: ask again
      case kReplaceCancel:
        g_run.abortState = kAbortRequested;
        *decision = kDecisionCancel;
        return;
      default:
        // kReplaceNotShown ends here, with no decision written.
        return;
    }
  }
}
