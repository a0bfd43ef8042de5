// The questions asked during an extraction: password, next volume, replace.
// The decisions and their side effects live here; the front end only shows
// the dialog and returns the button pressed.
#pragma once

#include "util/types.h"

// Shows the password question for the entry name. true with a non-empty
// password in out (at most outSize - 1 characters); Cancel empties out,
// requests an abort and gives false; OK on an empty field, or a question
// that cannot be shown, gives false with out empty. Keeping the answer for
// later questions is the key holder's (crypt/key_source.h).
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
