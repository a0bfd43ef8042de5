// Writes an archive with encrypted headers (and encrypted file data), a
// comment and one stored file, for the installer checks under Wine that
// answer the module's password prompt: the packer cannot encrypt yet.
//   make_encrypted_archive OUT PASSWORD SCRIPT_FILE NAME CONTENT_FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "archive_builder.h"
#include "real_cipher.h"

namespace {

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: make_encrypted_archive OUT PASSWORD SCRIPT_FILE NAME CONTENT_FILE\n");
    return 2;
  }
  const char* password = argv[2];
  const std::string content = ReadFile(argv[5]);
  uint8_t salt[8] = {0x5A, 1, 2, 3, 4, 5, 6, 0};
  std::string out = testarc::kMarker + testarc::MainBlock(0x0280, 29);
  auto add = [&](const std::string& header, const std::string& data) {
    ++salt[7];
    out += std::string(reinterpret_cast<const char*>(salt), 8) +
           RealEncrypt(header, password, salt, false) + data;
  };
  testarc::Entry comment = testarc::Comment(ReadFile(argv[3]));
  add(testarc::Header(comment), comment.payload);

  const uint8_t fileSalt[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  testarc::Entry file = testarc::File(argv[4], "");
  file.flags = 0x0404;
  file.salt = std::string(reinterpret_cast<const char*>(fileSalt), 8);
  file.payload = RealEncrypt(content, password, fileSalt, false);
  file.unpackedLow = static_cast<int64_t>(content.size());
  file.dataCrc = testarc::Crc32Of(content);
  add(testarc::Header(file), file.payload);
  add(testarc::EndBlock(), "");

  std::ofstream(argv[1], std::ios::binary) << out;
  return 0;
}
