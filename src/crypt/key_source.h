// The secrets an archive is read with. One KeySource per extraction run (the
// run's ExtractionSettings own it); the archive object reads encrypted
// headers with it and the extraction keys the data channel from it.
//
// Owns: the run's password, and the answer typed in this process, which is
// kept for every later question (also when it turned out to be wrong) and
// wiped at the end of the run. Every password buffer has kMaxPassword bytes
// and is wiped through WipeSecret (util/wipe.h).
#pragma once

#include "crypt/secrets.h"
#include "util/types.h"
#include "util/wipe.h"

// Characters of a password, its terminator included.
constexpr int kMaxPassword = 128;

// A password in a buffer of its own, wiped when it is replaced or goes.
class Password {
 public:
  Password() = default;
  Password(const Password&) = delete;
  Password& operator=(const Password&) = delete;

  // Keeps at most kMaxPassword - 1 characters of text (null: none).
  void Set(const char* text);
  const char* Text() const { return text_; }
  bool IsEmpty() const { return text_[0] == '\0'; }
  void Wipe() { WipeSecret(text_, sizeof(text_)); }

 private:
  char text_[kMaxPassword] = {};
  HeldSecret held_{text_, sizeof(text_)};  // wipes it when it goes
};

// What a question for a password is for (the front end may word it so).
enum PasswordPurpose : int {
  kPasswordForData = 1,
  kPasswordForHeaders = 2,
};

class KeySource {
 public:
  // Given beforehand (the command line), or the answer to a question.
  Password password;

  // The password for an encrypted entry or the headers: the one held; else
  // the answer typed earlier in this process; else the user is asked now
  // (name is the entry's). false when there is none: the question was
  // cancelled (an abort is then requested), answered with nothing, or could
  // not be asked.
  bool ObtainPassword(PasswordPurpose purpose, const char* name);
};

// Forgets the answer typed in this process (WipeAllSecrets calls it).
void WipeCachedPassword();
