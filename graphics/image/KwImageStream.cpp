#include "graphics/image/KwImageStream.h"

#include "platform/KwLastError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool KwImageStream::ReadRest(std::vector<uint8_t>& out, uint64_t limit) {
  const uint64_t size = Size(), pos = Tell();
  if (pos > size || size - pos > limit) return false;
  try {
    out.resize(static_cast<size_t>(size - pos));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return Read(out.data(), out.size()) == out.size();
}

size_t KwMemoryStream::Read(void* buffer, size_t size) {
  const uint8_t* data = m_owned ? m_bytes.data() : m_view.data();
  const uint64_t total = Size();
  if (m_pos >= total) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(size, total - m_pos));
  std::memcpy(buffer, data + m_pos, n);
  m_pos += n;
  return n;
}

bool KwMemoryStream::Write(const void* buffer, size_t size) {
  if (!m_owned) return false;
  try {
    if (m_pos + size > m_bytes.size()) m_bytes.resize(static_cast<size_t>(m_pos + size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (size) std::memcpy(m_bytes.data() + m_pos, buffer, size);
  m_pos += size;
  return true;
}

bool KwMemoryStream::Seek(uint64_t position) {
  // Seeking past the end is allowed for writers (the gap is filled by the next write).
  if (!m_owned && position > m_view.size()) return false;
  m_pos = position;
  return true;
}

namespace {
constexpr size_t kReadBuffer = 1 << 16;
}

KwFdStream::KwFdStream(int fd) : m_fd(fd) {}

size_t KwFdStream::Read(void* buffer, size_t size) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < size && !m_failed) {
    if (m_pos >= m_bufStart && m_pos < m_bufStart + m_buf.size()) {
      const size_t at = static_cast<size_t>(m_pos - m_bufStart);
      const size_t n = std::min(size - done, m_buf.size() - at);
      std::memcpy(out + done, m_buf.data() + at, n);
      done += n;
      m_pos += n;
      continue;
    }
    if (size - done >= kReadBuffer) {  // large reads go straight to the caller
      const ssize_t r = pread(m_fd, out + done, size - done, static_cast<off_t>(m_pos));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      done += static_cast<size_t>(r);
      m_pos += static_cast<uint64_t>(r);
      continue;
    }
    m_buf.resize(kReadBuffer);
    const ssize_t r = pread(m_fd, m_buf.data(), kReadBuffer, static_cast<off_t>(m_pos));
    if (r < 0 && errno == EINTR) {
      m_buf.clear();
      continue;
    }
    m_buf.resize(r > 0 ? static_cast<size_t>(r) : 0);
    m_bufStart = m_pos;
    if (r <= 0) break;
  }
  return done;
}

bool KwFdStream::Write(const void* buffer, size_t size) {
  m_buf.clear();
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (size) {
    const ssize_t w = pwrite(m_fd, in, size, static_cast<off_t>(m_pos));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      m_failed = true;
      return false;
    }
    in += w;
    size -= static_cast<size_t>(w);
    m_pos += static_cast<uint64_t>(w);
  }
  return true;
}

bool KwFdStream::Seek(uint64_t position) {
  m_pos = position;
  return true;
}

uint64_t KwFdStream::Size() const {
  struct stat st {};
  if (fstat(m_fd, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

kwimage_detail::ReadOnlyFile::ReadOnlyFile(const KwString& path) {
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary, &error))
    KwSetLastErrorFromErrno(static_cast<int>(error.m_lOsError), u"cannot open " + path);
}
