#pragma once
// The byte streams the image codecs read from and write to: a file (opened read-only for
// decoding, or the sibling of a file being replaced for encoding) or a block of memory.
// Reads are buffered so that codecs asking for a few bytes at a time stay cheap.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/CFile.h"
#include "platform/KwString.h"

class KwImageStream {
 public:
  virtual ~KwImageStream() = default;
  // Bytes read, fewer than asked only at the end or on failure.
  virtual size_t Read(void* buffer, size_t size) = 0;
  // Writes every byte; false on failure.
  virtual bool Write(const void* buffer, size_t size) = 0;
  virtual bool Seek(uint64_t position) = 0;
  virtual uint64_t Tell() const = 0;
  virtual uint64_t Size() const = 0;
  // Everything from the current position to the end, when it is at most `limit` bytes.
  bool ReadRest(std::vector<uint8_t>& out, uint64_t limit);
};

// A read-only view of bytes the caller keeps alive, or a growable block owned by the stream.
class KwMemoryStream : public KwImageStream {
 public:
  explicit KwMemoryStream(std::span<const uint8_t> bytes) : m_view(bytes) {}
  KwMemoryStream() = default;  // writable, owns its bytes
  size_t Read(void* buffer, size_t size) override;
  bool Write(const void* buffer, size_t size) override;
  bool Seek(uint64_t position) override;
  uint64_t Tell() const override { return m_pos; }
  uint64_t Size() const override { return m_owned ? m_bytes.size() : m_view.size(); }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::span<const uint8_t> m_view;
  std::vector<uint8_t> m_bytes;
  bool m_owned = m_view.empty();
  uint64_t m_pos = 0;
};

// A stream on a file descriptor the caller owns.
class KwFdStream : public KwImageStream {
 public:
  explicit KwFdStream(int fd);
  size_t Read(void* buffer, size_t size) override;
  bool Write(const void* buffer, size_t size) override;
  bool Seek(uint64_t position) override;
  uint64_t Tell() const override { return m_pos; }
  uint64_t Size() const override;

 private:
  int m_fd;
  uint64_t m_pos = 0;
  // Read buffer: bytes [m_bufStart, m_bufStart + m_buf.size()) of the file.
  std::vector<uint8_t> m_buf;
  uint64_t m_bufStart = 0;
  bool m_failed = false;
};

namespace kwimage_detail {
// The file a KwFileReadStream reads; a base of its own so that it is open before the
// descriptor stream is made on it.
struct ReadOnlyFile {
  explicit ReadOnlyFile(const KwString& path);
  CFile file;
};
}  // namespace kwimage_detail

// A stream on a file it opens read-only through the platform's file class and closes when
// it goes. When the file cannot be opened, IsOpen() is false and the last error says why.
class KwFileReadStream : private kwimage_detail::ReadOnlyFile, public KwFdStream {
 public:
  explicit KwFileReadStream(const KwString& path)
      : kwimage_detail::ReadOnlyFile(path), KwFdStream(file.GetHandle()) {}
  bool IsOpen() const { return file.GetHandle() != CFile::kInvalidHandle; }
};
