// Encrypted archives through the real cipher, end to end: entries of
// versions 29 and 36, wrong passwords, versions that have no key, encrypted
// headers and an encrypted comment.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "archive/archive_file.h"
#include "crypt/secrets.h"
#include "extract/comment.h"
#include "extract_fixture.h"
#include "real_cipher.h"
#include "report/errors.h"

namespace {

using testarc::Entry;
using testarc::File;

const uint8_t kSalt[8] = {3, 1, 4, 1, 5, 9, 2, 6};

Entry Secret(const std::string& name, const std::string& text, const char* password,
             uint8_t version = 29, bool salted = true) {
  Entry e = File(name, "");
  e.version = version;
  e.flags = salted ? 0x0404 : 0x0004;
  if (salted) e.salt = std::string(reinterpret_cast<const char*>(kSalt), 8);
  e.payload = RealEncrypt(text, password, salted ? kSalt : nullptr, version >= 36);
  e.unpackedLow = static_cast<int64_t>(text.size());
  e.dataCrc = testarc::Crc32Of(text);
  return e;
}

std::string Archive(std::initializer_list<Entry> entries) {
  std::string out = testarc::kMarker + testarc::MainBlock();
  for (const Entry& e : entries) out += testarc::Block(e);
  return out + testarc::EndBlock();
}

// Every header after the main one as salt + encrypted header, then the data.
std::string EncryptedHeaders(std::initializer_list<Entry> entries, const char* password) {
  std::string out = testarc::kMarker + testarc::MainBlock(0x0280, 29);
  uint8_t salt[8] = {7, 7, 7, 7, 0, 0, 0, 0};
  auto add = [&](const std::string& header, const std::string& data) {
    ++salt[7];
    out += std::string(reinterpret_cast<const char*>(salt), 8) +
           RealEncrypt(header, password, salt, false) + data;
  };
  for (const Entry& e : entries) add(testarc::Header(e), e.payload);
  add(testarc::EndBlock(), "");
  return out;
}

class RealCipher : public ExtractTest {
 protected:
  void SetUp() override {
    ExtractTest::SetUp();
    g_run.overwriteAll = 1;
  }
};

TEST_F(RealCipher, EntriesOfVersions29And36Extract) {
  ExtractOptions options;
  options.password = "open sesame";
  EXPECT_EQ(Extract(Archive({Secret("a.txt", "version 29, salted", "open sesame"),
                             Secret("b.txt", "version 36 without a salt, longer than a block",
                                    "open sesame", 36, false),
                             File("plain.txt", "plain")}),
                    options),
            3u);
  EXPECT_EQ(Contents("a.txt"), "version 29, salted");
  EXPECT_EQ(Contents("b.txt"), "version 36 without a salt, longer than a block");
  EXPECT_EQ(Contents("plain.txt"), "plain");
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(g_errors.exitCode, 0);
}

// A wrong password is given to every entry (it is asked for once) and each
// fails its CRC; the plain entries are not touched by it.
TEST_F(RealCipher, AWrongPasswordFailsEachEncryptedEntry) {
  ui.passwordAnswers = {"wrong", "never asked"};
  Extract(Archive({Secret("a.txt", "first", "right"), File("plain.txt", "plain"),
                   Secret("b.txt", "second", "right", 36)}));
  EXPECT_EQ(ui.passwordQuestions, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(Errors(), Lines({"CRC failed in the encrypted file a.txt (wrong password ?)",
                             "CRC failed in the encrypted file b.txt (wrong password ?)"}));
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_FALSE(Exists("b.txt"));
  EXPECT_EQ(Contents("plain.txt"), "plain");
  EXPECT_EQ(g_errors.exitCode, 3);
}

// Version 20 has no key: its entry is never decrypted with the key of the
// entry before it (which would give the right bytes here), nor handed on as
// stored; the CRC fails and the next entry follows.
TEST_F(RealCipher, AVersionBelow29NeverDecrypts) {
  ExtractOptions options;
  options.password = "pw";
  Entry old = Secret("old.txt", "same key, old version", "pw");
  old.version = 20;
  Extract(Archive({Secret("new.txt", "keyed", "pw"), old, File("after.txt", "after")}), options);
  EXPECT_EQ(Contents("new.txt"), "keyed");
  EXPECT_FALSE(Exists("old.txt"));
  EXPECT_EQ(Contents("after.txt"), "after");
  EXPECT_EQ(Errors(), Lines({"CRC failed in the encrypted file old.txt (wrong password ?)"}));
  EXPECT_EQ(g_errors.exitCode, 3);
}

TEST_F(RealCipher, EncryptedHeadersAskOnceAndExtract) {
  ui.passwordAnswers = {"hidden", "never asked"};
  std::string path = WriteArchive(EncryptedHeaders({File("x.txt", "names hidden too")}, "hidden"));
  EXPECT_EQ(ExtractFile(path, ExtractOptions()), 1u);
  EXPECT_EQ(Contents("x.txt"), "names hidden too");
  EXPECT_EQ(ui.passwordQuestions, std::vector<std::string>{path});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(g_errors.exitCode, 0);
}

// The look-ahead for the comment meets the first encrypted header: one
// message 112 with the archive's name, exit code 3, nothing extracted.
TEST_F(RealCipher, EncryptedHeadersWithAWrongPasswordAreReportedOnce) {
  ui.passwordAnswers = {"wrong", "never asked"};
  std::string path = WriteArchive(EncryptedHeaders({File("x.txt", "data")}, "hidden"));
  EXPECT_EQ(ExtractFile(path, ExtractOptions()), 0u);
  EXPECT_FALSE(Exists("x.txt"));
  EXPECT_EQ(Errors(), Lines({"CRC failed in the encrypted file " + path + " (wrong password ?)"}));
  EXPECT_EQ(ui.passwordQuestions.size(), 1u);
  EXPECT_EQ(g_errors.exitCode, 3);
}

TEST_F(RealCipher, AnEncryptedCommentNeedsThePasswordBeforehand) {
  Entry comment = testarc::Comment("");
  comment.flags = 0x0404;
  comment.salt = std::string(reinterpret_cast<const char*>(kSalt), 8);
  comment.payload = RealEncrypt("Title=secret installer", "pw", kSalt, false);
  comment.unpackedLow = 22;
  comment.dataCrc = testarc::Crc32Of("Title=secret installer");
  std::string bytes = Archive({comment, File("a.txt", "a")});

  KeySource keys;
  keys.password.Set("pw");
  ArchiveFile a(&keys);
  ASSERT_TRUE(Open(a, bytes));
  GrowArray<uint8_t> text;
  ASSERT_TRUE(ReadArchiveComment(a, &text));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Data()), text.Count()),
            "Title=secret installer");

  ArchiveFile without;
  ASSERT_TRUE(Open(without, bytes));
  EXPECT_FALSE(ReadArchiveComment(without, &text));
  EXPECT_TRUE(ui.passwordQuestions.empty());
}

// What the end of a run and a fatal exit wipe: every live password buffer
// and the key cache.
TEST(Secrets, WipeAllSecretsClearsPasswordsAndTheKeyCache) {
  Password password;
  password.Set("kept until the end");
  uint8_t key[16], iv[16];
  ASSERT_TRUE(DeriveKey("cached", kSalt, true, key, iv));
  ASSERT_GE(KeyCacheSlotOf("cached", kSalt, true), 0);
  WipeAllSecrets();
  EXPECT_TRUE(password.IsEmpty());
  EXPECT_EQ(KeyCacheSlotOf("cached", kSalt, true), -1);
}

// A fatal exit ends the process without destructors: the secrets are wiped
// before the file cleanup runs, which looks at them here.
Password* g_watched = nullptr;

bool ReportWhetherWiped() {
  std::fprintf(stderr, g_watched->IsEmpty() && KeyCacheSlotOf("cached", kSalt, true) < 0
                           ? "secrets wiped\n"
                           : "secrets kept\n");
  return true;
}

void EndFatallyHoldingSecrets() {
  Password password;
  password.Set("kept until the end");
  uint8_t key[16];
  uint8_t iv[16];
  DeriveKey("cached", kSalt, true, key, iv);
  g_watched = &password;
  SetFatalCleanup(&ReportWhetherWiped);
  FatalExit(kExitFatal);
}

TEST(Secrets, AFatalExitWipesThemFirst) {
  EXPECT_EXIT(EndFatallyHoldingSecrets(), ::testing::ExitedWithCode(2), "secrets wiped");
}

}  // namespace
