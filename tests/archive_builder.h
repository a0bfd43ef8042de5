// Hand-built archive bytes for tests: blocks with correct header CRCs unless
// a test asks otherwise, laid out as the reader expects them. Independent of
// the code under test (its own CRC-32).
#pragma once

#include <cstdint>
#include <string>

namespace testarc {

inline uint32_t Crc32Of(const std::string& bytes, size_t from = 0, size_t to = std::string::npos) {
  if (to == std::string::npos || to > bytes.size()) to = bytes.size();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = from; i < to; ++i) {
    crc ^= static_cast<uint8_t>(bytes[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline void Put1(std::string& s, uint32_t v) { s.push_back(static_cast<char>(v & 0xFF)); }
inline void Put2(std::string& s, uint32_t v) {
  Put1(s, v);
  Put1(s, v >> 8);
}
inline void Put4(std::string& s, uint32_t v) {
  Put2(s, v);
  Put2(s, v >> 16);
}
inline void Set2(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

const std::string kMarker("Tav!\x1A\x07\x00", 7);

// Fills in header size (unless keepSize) and the CRC over bytes 2 to crcEnd.
inline std::string Finish(std::string h, size_t crcEnd = std::string::npos, bool keepSize = false) {
  if (!keepSize) Set2(h, 5, static_cast<uint32_t>(h.size()));
  Set2(h, 0, Crc32Of(h, 2, crcEnd) & 0xFFFF);
  return h;
}

inline std::string BlockStartBytes(uint8_t type, uint16_t flags, uint16_t size = 0) {
  std::string h;
  Put2(h, 0);
  Put1(h, type);
  Put2(h, flags);
  Put2(h, size);
  return h;
}

inline std::string MainBlock(uint16_t flags = 0, int encryptionVersion = -1) {
  std::string h = BlockStartBytes(0x73, flags);
  Put2(h, 0);
  Put4(h, 0);
  if (encryptionVersion >= 0) Put1(h, static_cast<uint32_t>(encryptionVersion));
  return Finish(h);
}

inline std::string EndBlock(uint16_t flags = 0, uint32_t crc = 0, uint16_t volume = 0) {
  std::string h = BlockStartBytes(0x7B, flags);
  if (flags & 0x0002) Put4(h, crc);
  if (flags & 0x0008) Put2(h, volume);
  return Finish(h);
}

// A file header (type 0x74) or sub-block (0x7A) with its data after it.
struct Entry {
  uint8_t type = 0x74;
  uint16_t flags = 0;
  int64_t packedLow = -1;    // -1: the payload's size
  int64_t unpackedLow = -1;  // -1: the payload's size
  uint32_t packedHigh = 0, unpackedHigh = 0;  // written with flag 0x0100
  uint8_t host = 2;
  int64_t dataCrc = -1;  // -1: the payload's CRC
  uint32_t dosTime = 0x204618E5;  // 1996-02-06 03:07:10
  uint8_t version = 29;
  uint8_t method = 0x30;
  std::string name = "file.txt";
  int nameSize = -1;  // default: name.size()
  uint32_t attributes = 0x20;
  std::string subData;    // sub-blocks: data inside the header, after the name
  std::string salt;       // written with flag 0x0400 (8 bytes)
  std::string extTimes;   // written with flag 0x1000 (flags word included)
  std::string trailing;   // bytes after the fields, not covered with flag 0x0008
  std::string payload;    // data after the header
  bool badCrc = false;    // store a CRC that does not match
  int headerSize = -1;    // override of the header size field
};

inline std::string Header(const Entry& e) {
  std::string h = BlockStartBytes(e.type, e.flags);
  uint32_t size = static_cast<uint32_t>(e.payload.size());
  Put4(h, e.packedLow < 0 ? size : static_cast<uint32_t>(e.packedLow));
  Put4(h, e.unpackedLow < 0 ? size : static_cast<uint32_t>(e.unpackedLow));
  Put1(h, e.host);
  Put4(h, e.dataCrc < 0 ? Crc32Of(e.payload) : static_cast<uint32_t>(e.dataCrc));
  Put4(h, e.dosTime);
  Put1(h, e.version);
  Put1(h, e.method);
  Put2(h, e.nameSize >= 0 ? static_cast<uint32_t>(e.nameSize) : static_cast<uint32_t>(e.name.size()));
  Put4(h, e.attributes);
  if (e.flags & 0x0100) {
    Put4(h, e.packedHigh);
    Put4(h, e.unpackedHigh);
  }
  h += e.name;
  h += e.subData;
  if (e.flags & 0x0400) h += e.salt;
  if (e.flags & 0x1000) h += e.extTimes;
  size_t fieldsEnd = h.size();
  h += e.trailing;
  Set2(h, 5, e.headerSize >= 0 ? static_cast<uint32_t>(e.headerSize) : static_cast<uint32_t>(h.size()));
  h = Finish(h, (e.flags & 0x0008) ? fieldsEnd : std::string::npos, true);
  if (e.badCrc) Set2(h, 0, (static_cast<uint8_t>(h[0]) | (static_cast<uint8_t>(h[1]) << 8)) ^ 0x5A5A);
  return h;
}

inline std::string Block(const Entry& e) { return Header(e) + e.payload; }

inline Entry Comment(const std::string& text, uint32_t attributes = 0) {
  Entry e;
  e.type = 0x7A;
  e.name = "CMT";
  e.attributes = attributes;
  e.payload = text;
  return e;
}

inline Entry File(const std::string& name, const std::string& data) {
  Entry e;
  e.name = name;
  e.payload = data;
  return e;
}

// An unknown block type with the long-block flag and data after it.
inline std::string LongBlock(uint8_t type, const std::string& data) {
  std::string h = BlockStartBytes(type, 0x8000);
  Put4(h, static_cast<uint32_t>(data.size()));
  return Finish(h) + data;
}

}  // namespace testarc
