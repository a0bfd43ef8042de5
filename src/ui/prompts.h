// The questions asked during an extraction: password, next volume, replace.
// The decisions and their side effects live here; the front end only shows
// the dialog and returns the button pressed.
#pragma once

#include "util/types.h"

constexpr int kPasswordSize = 128;

// The password typed once in a run is given to every later request without
// asking again (also when it turned out to be wrong). Wiped at exit.
extern char g_cachedPassword[kPasswordSize];
void WipeCachedPassword();

// purpose: 1 a file's data, 2 encrypted headers. true with a non-empty
// password in out; Cancel empties out, requests an abort and gives false; OK
// on an empty field gives false without cancelling (the next request asks
// again).
bool AskPassword(int purpose, const char* name, char* out, int outSize);

// name (kMaxPath) holds the expected volume on entry, the name to try on
// return; true for OK.
bool AskNextVolume(char* name);

enum ReplaceDecision : char {
  kDecisionNone = 0,  // the question could not be asked
  kDecisionReplace = 'Y',
  kDecisionSkip = 'N',
  kDecisionRename = 'R',  // name holds the new name
  kDecisionCancel = 'C',  // an abort has been requested
};

// Asks what to do with the existing file name (kMaxPath buffer). overwriteAll
// and skipExisting answer without a question. Replacing clears the existing
// file's attributes so that a read-only file does not stand in the way.
// *decision is left unchanged when the question could not be asked.
void AskReplace(ReplaceDecision* decision, char* name, uint32_t newSize, uint32_t newDosTime);
