#include "platform/CFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

int CFileException::OsErrorToCause(int osError) {
  switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
  }
}

const char* CFileException::what() const noexcept {
  switch (m_cause) {
    case fileNotFound: return "file not found";
    case accessDenied: return "access denied";
    case diskFull: return "disk full";
    case badPath: return "bad path";
    case hardIO: return "input/output error";
    default: return "file error";
  }
}

CFile::~CFile() {
  if (m_hFile != kInvalidHandle && m_bCloseOnDelete) CloseHandle();
}

int CFile::CloseHandle() {
  int err = 0;
  if (m_hFile != kInvalidHandle) {
    if (::close(m_hFile) != 0) err = errno;
    m_hFile = kInvalidHandle;
  }
  if (m_deleteOnClose && !m_strFileName.empty()) ::unlink(KwUtf16ToUtf8(m_strFileName).c_str());
  m_deleteOnClose = false;
  m_bCloseOnDelete = false;
  return err;
}

bool CFile::Open(const KwString& name, uint32_t openFlags, CFileException* error) {
  if (m_hFile != kInvalidHandle) CloseHandle();
  m_bCloseOnDelete = false;
  std::error_code ec;
  const std::string native = KwUtf16ToUtf8(name);
  std::filesystem::path full = native.empty() ? std::filesystem::path() : std::filesystem::absolute(native, ec);
  m_strFileName = KwUtf8ToUtf16(full.lexically_normal().string());

  int flags = O_CLOEXEC;  // never leak a program file into a helper program we start
  switch (openFlags & 3) {
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  if (openFlags & modeCreate) flags |= (openFlags & modeNoTruncate) ? O_CREAT : (O_CREAT | O_TRUNC);
  const mode_t mode = (openFlags & osDeleteOnClose) ? 0600 : 0666;

  int fd = -1;
  int err = 0;
  if (native.empty()) {
    err = ENOENT;
  } else {
    do fd = ::open(native.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) err = errno;
  }
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      fd = -1;
      err = EISDIR;
    }
  }
  if (fd < 0) {
    if (error) {
      error->m_lOsError = err;
      error->m_cause = CFileException::OsErrorToCause(err);
      error->m_strFileName = m_strFileName;
    }
    return false;
  }
  m_hFile = fd;
  m_bCloseOnDelete = true;
  m_deleteOnClose = (openFlags & osDeleteOnClose) != 0;
  return true;
}

uint64_t CFile::GetPosition() const {
  const off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
  return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

int64_t CFile::Seek(int64_t offset, uint32_t from) {
  const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
  const off_t pos = ::lseek(m_hFile, offset, whence);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

void CFile::SetLength(uint64_t length) {
  if (::ftruncate(m_hFile, static_cast<off_t>(length)) != 0)
    throw CFileException(CFileException::OsErrorToCause(errno), errno, m_strFileName);
}

uint64_t CFile::GetLength() const {
  struct stat st {};
  if (::fstat(m_hFile, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
  uint32_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(m_hFile, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

void CFile::Write(const void* buffer, uint32_t count) {
  uint32_t done = 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(m_hFile, in + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw CFileException(CFileException::OsErrorToCause(errno), errno, m_strFileName);
    if (n == 0) throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    done += static_cast<uint32_t>(n);
  }
}

void CFile::Abort() { CloseHandle(); }

void CFile::Flush() {
  if (m_hFile != kInvalidHandle && ::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
    throw CFileException(CFileException::OsErrorToCause(errno), errno, m_strFileName);
}

void CFile::Close() {
  const int err = CloseHandle();
  if (err != 0) throw CFileException(CFileException::OsErrorToCause(err), err, m_strFileName);
}

// ---------------------------------------------------------------------------------------

CMemFile::CMemFile(uint32_t growBytes) : m_nGrowBytes(growBytes) {}

CMemFile::CMemFile(uint8_t* buffer, size_t size, uint32_t growBytes) { Attach(buffer, size, growBytes); }

CMemFile::~CMemFile() {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

void CMemFile::Attach(uint8_t* buffer, size_t size, uint32_t growBytes) {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = buffer;
  m_nBufferSize = size;
  m_nGrowBytes = growBytes;
  m_nFileSize = growBytes == 0 ? size : 0;
  m_nPosition = 0;
  m_bAutoDelete = growBytes != 0;
}

uint8_t* CMemFile::Detach() {
  uint8_t* block = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
  return block;
}

uint8_t* CMemFile::Alloc(size_t bytes) { return static_cast<uint8_t*>(std::malloc(bytes)); }
uint8_t* CMemFile::Realloc(uint8_t* block, size_t bytes) { return static_cast<uint8_t*>(std::realloc(block, bytes)); }
void CMemFile::Free(uint8_t* block) { std::free(block); }

void CMemFile::GrowFile(size_t newSize) {
  if (newSize <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) throw CMemoryException();  // a fixed block cannot grow
  // Half as much again each time, in whole steps of the grow size: a file written in many
  // small pieces is copied a bounded number of times, not once per step.
  const size_t wanted = std::max(newSize, m_nBufferSize + m_nBufferSize / 2);
  if (wanted > SIZE_MAX - m_nGrowBytes) throw CMemoryException();
  const size_t size = (wanted + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
  uint8_t* block = m_lpBuffer ? Realloc(m_lpBuffer, size) : Alloc(size);
  if (!block) throw CMemoryException();
  m_lpBuffer = block;
  m_nBufferSize = size;
}

int64_t CMemFile::Seek(int64_t offset, uint32_t from) {
  int64_t base = from == current ? static_cast<int64_t>(m_nPosition)
                 : from == end   ? static_cast<int64_t>(m_nFileSize)
                                 : 0;
  const int64_t pos = base + offset;
  if (pos < 0) return -1;
  m_nPosition = static_cast<size_t>(pos);
  return pos;
}

void CMemFile::SetLength(uint64_t length) {
  if (length > m_nBufferSize) GrowFile(static_cast<size_t>(length));
  if (length > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, static_cast<size_t>(length) - m_nFileSize);
  m_nFileSize = static_cast<size_t>(length);
  if (m_nPosition > m_nFileSize) m_nPosition = m_nFileSize;
}

uint32_t CMemFile::Read(void* buffer, uint32_t count) {
  if (m_nPosition >= m_nFileSize || count == 0) return 0;
  const size_t n = std::min<size_t>(count, m_nFileSize - m_nPosition);
  std::memcpy(buffer, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return static_cast<uint32_t>(n);
}

void CMemFile::Write(const void* buffer, uint32_t count) {
  if (count == 0) return;
  const size_t endPos = m_nPosition + count;
  if (endPos > m_nBufferSize) GrowFile(endPos);
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, buffer, count);
  m_nPosition = endPos;
  if (endPos > m_nFileSize) m_nFileSize = endPos;
}

void CMemFile::Close() {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = m_nFileSize = m_nPosition = 0;
}
