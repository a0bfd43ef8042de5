/*
 * Fills the header byte array from the source, decrypting it when a cipher is present, and parses
 * little-endian fields from it. Read must come before the getters, which see only bytes already
 * counted. A getter that would pass count_ sets overrun_, moves the position to count_ and yields
 * zeros.
 */
#include "archive/header_reader.h"

#include <cstring>

#include "crypt/block_cipher.h"
#include "util/crc32.h"

namespace {

// One source read may be short; keep reading until it delivers nothing, so
// that a count below what was asked for always means the end of the file.
size_t ReadFully(ByteSource* source, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    int got = source->ReadBytes(out + done, static_cast<uint32_t>(n - done));
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace

size_t HeaderReader::Read(size_t n) {
  return cipher_ ? ReadDecrypted(n) : ReadPlain(n);
}

size_t HeaderReader::ReadPlain(size_t n) {
  size_t old = bytes_.Count();
  bytes_.SetCount(old + n);
  size_t got = ReadFully(source_, bytes_.Data() + old, n);
  bytes_.SetCount(old + got);
  count_ += got;
  return got;
}

// Example: count 7 with 16 held leaves 9 spare. Asking for 20 rounds the missing 11 up to 16,
// reads and decrypts them, and leaves count 27 of 32 held.
size_t HeaderReader::ReadDecrypted(size_t n) {
  size_t held = bytes_.Count();
  size_t spare = held - count_;  // decrypted padding already held
  if (n > spare) {
    size_t missing = n - spare;
    size_t toRead = (missing + kCipherUnit - 1) / kCipherUnit * kCipherUnit;
    bytes_.SetCount(held + toRead);
    size_t got = ReadFully(source_, bytes_.Data() + held, toRead);
    // A short read leaves a partial unit that cannot be decrypted; only
    // whole units become header bytes.
    size_t whole = got / kCipherUnit * kCipherUnit;
    cipher_->DecryptBlocks(bytes_.Data() + held, static_cast<int>(whole));
    bytes_.SetCount(held + whole);
  }
  size_t available = bytes_.Count() - count_;
  // A short source read can leave fewer bytes available than n, so the count grows only by what
  // exists.
  size_t added = n < available ? n : available;
  count_ += added;
  return added;
}

bool HeaderReader::Have(size_t k) {
  // Written as count_ - position_ so that k is never added to position_ and the check cannot
  // overflow.
  if (k <= count_ - position_) return true;
  overrun_ = true;
  return false;
}

uint8_t HeaderReader::Get1() {
  if (!Have(1)) {
    // Jumping to count_ makes every later getter that asks for a byte fail as well, so after one
    // overrun the rest of the parse reads zeros.
    position_ = count_;
    return 0;
  }
  return bytes_[position_++];
}

uint16_t HeaderReader::Get2() {
  if (!Have(2)) {
    position_ = count_;
    return 0;
  }
  const uint8_t* p = bytes_.Data() + position_;
  position_ += 2;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t HeaderReader::Get4() {
  if (!Have(4)) {
    position_ = count_;
    return 0;
  }
  const uint8_t* p = bytes_.Data() + position_;
  position_ += 4;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void HeaderReader::GetBytes(void* out, size_t n) {
  size_t available = count_ - position_;
  size_t take = n <= available ? n : available;
  if (take < n) overrun_ = true;
  if (take) memcpy(out, bytes_.Data() + position_, take);
  if (take < n) memset(static_cast<uint8_t*>(out) + take, 0, n - take);
  position_ += take;
}

void HeaderReader::Skip(size_t n) {
  if (Have(n)) {
    position_ += n;
  } else {
    position_ = count_;
  }
}

uint16_t HeaderReader::Crc(bool fieldsOnly) const {
  size_t end = fieldsOnly ? position_ : count_;
  uint32_t crc = kCrcInit;
  if (end > 2) crc = Crc32Update(crc, bytes_.Data() + 2, end - 2);
  return static_cast<uint16_t>(~crc);
}
