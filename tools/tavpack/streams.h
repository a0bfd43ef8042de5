// The three interfaces data passes through on its way into an archive: the
// output the archive is written to, the input of one file, and the observer
// told of the data taken in. cli/ implements them on files, the tests on
// memory; format/ and codec/ see nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavpack {

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual bool Write(const void* data, size_t size) = 0;
  // Moves to an absolute position at or before the end written so far.
  virtual bool Seek(uint64_t position) = 0;
  virtual uint64_t Position() const = 0;
  // Whether a Seek back to position would still reach the bytes written
  // there. A single file always can; an output split into volumes cannot
  // once the volume holding position has been closed, and the builder then
  // leaves what lies there as it is (see ArchiveBuilder::AddFile).
  virtual bool CanRewrite(uint64_t position) const {
    (void)position;
    return true;
  }
  // The bytes the open volume still takes; a single file takes any number.
  virtual uint64_t Room() const { return UINT64_MAX; }
  // Closes the open volume and starts the next, empty one; positions go on
  // counting across volumes. The archive writer has ended the volume's
  // archive before and starts the next one's after.
  virtual bool NextVolume() { return false; }
};

class InputStream {
 public:
  virtual ~InputStream() = default;
  // Reads up to size bytes: the count read, 0 at the end, -1 on an error.
  virtual int64_t Read(void* buffer, size_t size) = 0;
  // Back to the first byte, for a second reading; false when the stream
  // cannot go back.
  virtual bool Rewind() { return false; }
};

// Told about every chunk of file data that has been taken in.
class CopyObserver {
 public:
  virtual ~CopyObserver() = default;
  virtual void OnCopied(uint64_t bytes) = 0;
};

// Where a packed stream goes as it is made. Put returns false to stop the
// packer: the output failed, or the stream has grown too large to be kept.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Put(const uint8_t* data, size_t size) = 0;
};

// Data from memory (a comment, or a test's file). The bytes are borrowed.
class MemoryInput : public InputStream {
 public:
  MemoryInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit MemoryInput(const std::vector<uint8_t>& data) : MemoryInput(data.data(), data.size()) {}
  int64_t Read(void* buffer, size_t size) override;
  bool Rewind() override {
    at_ = 0;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace tavpack
