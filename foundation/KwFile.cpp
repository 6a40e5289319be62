#include "foundation/KwFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "foundation/KwDirectory.h"
#include "foundation/KwErrorText.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwUrlFile.h"
#include "foundation/KwWriteFault.h"
#include "platform/KwFileLock.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"

namespace {

constexpr int kWriteAttempts = 10;
constexpr auto kWritePause = std::chrono::milliseconds(10);
constexpr uint32_t kOpenCreateFlags = CFile::typeBinary | CFile::modeCreate | CFile::shareExclusive | CFile::modeReadWrite;

// The process-wide replacement mode and its saved values (main thread only).
struct ReplaceModeState {
  int32_t current = 0;
  std::vector<int32_t> saved;
};
ReplaceModeState& ReplaceMode() {
  static ReplaceModeState state;
  return state;
}

void UnlinkName(const KwString& name) { KwDeleteFile(name, kKwDeleteOutright); }

// Bytes the system writes may still transfer before the disk is "full"; -1 without limit.
std::atomic<int64_t> g_writeBudget{-1};

}  // namespace

void KwSetWriteBudgetForTesting(int64_t bytes) { g_writeBudget = bytes < 0 ? -1 : bytes; }

// ---------------------------------------------------------------------------------------

KwMemFile::KwMemFile(bool autoDelete) : CMemFile(0) { m_bAutoDelete = autoDelete; }

KwMemFile::KwMemFile(uint8_t* buffer, size_t size, uint32_t growStep, bool autoDelete) : CMemFile(0) {
  Attach(buffer, size, growStep);
  m_bAutoDelete = autoDelete;
}

void KwMemFile::GrowFile(size_t newSize) {
  if (newSize <= m_nBufferSize) return;
  // A block the file does not own cannot be moved.
  if (m_lpBuffer && !m_bAutoDelete) throw CMemoryException();
  size_t capacity = newSize + 2 * m_nBufferSize;
  uint8_t* block = m_lpBuffer ? Realloc(m_lpBuffer, capacity) : Alloc(capacity);
  if (!block) {
    capacity = m_nBufferSize + newSize + 256;
    block = m_lpBuffer ? Realloc(m_lpBuffer, capacity) : Alloc(capacity);
  }
  if (!block) throw CMemoryException();
  m_lpBuffer = block;
  m_nBufferSize = capacity;
}

// ---------------------------------------------------------------------------------------

KwFile::KwFile(int32_t type) : m_type(type) {
  if (type == kMemory) m_memFile = std::make_unique<KwMemFile>(true);
  if (type == kBuffered) m_buffer.resize(kBufferSize);
}

KwFile::~KwFile() {
  if (m_hFile != kInvalidHandle) {
    try {
      FlushBuffer();
    } catch (const CFileException& e) {
      // Nobody is left to tell; keep a trace of the lost bytes.
      KwLogPrint(u"KwFile: pending output of %s was not written (cause %d, error %d)", m_strFileName, e.m_cause,
                 static_cast<int32_t>(e.m_lOsError));
    }
    CloseHandle();
  }
  m_memFile.reset();
  m_strFileName.clear();
  if (!m_tempName.empty()) UnlinkName(m_tempName);
}

bool KwFile::Open(const KwString& name, uint32_t openFlags, CFileException* error) {
  m_readCount = m_writeFill = m_readPos = 0;
  m_overlapped = (openFlags & osOverlapped) != 0;
  m_overlappedOffset = 0;
  m_lastTransfer = 0;
  // Names follow the program's path rules; a drive-letter or network name has no file here.
  const KwString full = KwGetFullPath(name);
  const std::string native = KwToNativePath(full);
  if (native.empty()) {
    if (m_hFile != kInvalidHandle) CloseHandle();
    m_strFileName = full;
    if (error) *error = CFileException(CFileException::badPath, ENOENT, full);
    return false;
  }
  return CFile::Open(KwUtf8ToUtf16(native), openFlags & ~osOverlapped, error);
}

bool KwFile::IsOpen() const { return MemoryBacked() || m_hFile != kInvalidHandle; }

void KwFile::MakeMemoryBacked() {
  m_type = kMemory;
  m_buffer.clear();
  m_memFile = std::make_unique<KwMemFile>(true);
}

bool KwFile::OpenTemp(uint32_t flags) {
  KwString name;
  if (KwMakeUniqueTempFile(name)) {
    uint32_t openFlags = kOpenCreateFlags;
    if (flags & kTempRemoveOnClose) {
      openFlags |= osDeleteOnClose;
      m_tempName = name;
    }
    bool ok = Open(name, openFlags);
    if (!ok && (flags & kTempRetryKeep)) ok = Open(name, kOpenCreateFlags);
    if (ok) return true;
    UnlinkName(name);
    m_tempName.clear();
  }
  MakeMemoryBacked();
  return true;
}

// ---- positions and lengths --------------------------------------------------------------

uint64_t KwFile::GetPosition() const {
  if (MemoryBacked()) return m_memFile->GetPosition();
  if (m_overlapped) return static_cast<uint64_t>(m_overlappedOffset);
  const uint64_t system = CFile::GetPosition();
  if (m_type == kBuffered) {
    if (m_writeFill > 0) return system + m_writeFill;
    return system - (m_readCount - m_readPos);
  }
  return system;
}

int64_t KwFile::Seek(int64_t offset, uint32_t from) {
  if (MemoryBacked()) return m_memFile->Seek(offset, from);
  if (offset == 0 && from == current) return static_cast<int64_t>(GetPosition());
  if (from == current) {
    offset += static_cast<int64_t>(GetPosition());
    from = begin;
  }
  try {
    FlushBuffer();
  } catch (const CFileException&) {
    return -1;
  }
  const int64_t pos = CFile::Seek(offset, from);
  if (pos >= 0 && m_overlapped) m_overlappedOffset = pos;
  return pos;
}

uint64_t KwFile::GetLength() const {
  if (MemoryBacked()) return m_memFile->GetLength();
  const uint64_t system = CFile::GetLength();
  // Pending output may overwrite bytes inside the file as well as extend it.
  if (m_type == kBuffered && m_writeFill > 0) return std::max(system, CFile::GetPosition() + m_writeFill);
  return system;
}

void KwFile::SetLength(uint64_t length) {
  if (MemoryBacked()) return m_memFile->SetLength(length);
  FlushBuffer();
  CFile::SetLength(length);
}

// ---- reading ------------------------------------------------------------------------------

uint32_t KwFile::Read(void* buffer, uint32_t count) {
  if (count == 0) return 0;
  if (MemoryBacked()) return m_memFile->GetLength() == 0 ? 0 : m_memFile->Read(buffer, count);
  if (m_hFile == kInvalidHandle) return 0;
  if (m_overlapped) {
    ssize_t n;
    do n = ::pread(m_hFile, buffer, count, m_overlappedOffset);
    while (n < 0 && errno == EINTR);
    if (n < 0) return 0;
    // Advance by what was actually read, so a short read at the end stays in step.
    m_lastTransfer = static_cast<uint32_t>(n);
    m_overlappedOffset += n;
    return m_lastTransfer;
  }
  if (m_type != kBuffered) return CFile::Read(buffer, count);

  if (m_writeFill > 0) {
    try {
      FlushBuffer();
    } catch (const CFileException&) {
      return 0;  // reads never throw
    }
  }
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    if (m_readPos >= m_readCount) {
      m_readCount = CFile::Read(m_buffer.data(), kBufferSize);
      m_readPos = 0;
      if (m_readCount == 0) break;
    }
    const uint32_t n = std::min(count - done, m_readCount - m_readPos);
    std::memcpy(out + done, m_buffer.data() + m_readPos, n);
    m_readPos += n;
    done += n;
  }
  return done;
}

uint8_t* KwFile::ReadAll(size_t* size) {
  if (size) *size = 0;
  if (MemoryBacked()) {
    const size_t length = static_cast<size_t>(m_memFile->GetLength());
    uint8_t* block = m_memFile->Detach();
    if (!block) block = static_cast<uint8_t*>(std::malloc(1));
    if (size && block) *size = length;
    return block;
  }
  if (m_hFile == kInvalidHandle) return nullptr;
  const uint64_t length = GetLength();
  if (length > SIZE_MAX - 1) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 1));
  if (!block) return nullptr;
  const int64_t saved = static_cast<int64_t>(GetPosition());
  Seek(0, begin);
  const uint64_t got = KwFileReadBlocks(this, block, length);
  Seek(saved, begin);
  if (size) *size = static_cast<size_t>(got);
  return block;
}

// ---- writing ------------------------------------------------------------------------------

ssize_t KwFile::SystemWrite(const void* buffer, size_t count, int64_t offset) {
  if (const int64_t budget = g_writeBudget.load(); budget >= 0) {
    if (budget == 0) {
      errno = ENOSPC;
      return -1;
    }
    count = size_t(std::min<int64_t>(int64_t(count), budget));
    g_writeBudget -= int64_t(count);
  }
  ssize_t n;
  do n = offset >= 0 ? ::pwrite(m_hFile, buffer, count, offset) : ::write(m_hFile, buffer, count);
  while (n < 0 && errno == EINTR);
  return n;
}

size_t KwFile::WriteAttempts(const uint8_t* data, size_t count) {
  int lastError = 0;
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    const ssize_t n = SystemWrite(data, count, -1);
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0) throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    lastError = errno;
    if (attempt + 1 < kWriteAttempts) std::this_thread::sleep_for(kWritePause);
  }
  // The buffered file reports the system's text for the error where the name would go.
  KwString where = m_strFileName;
  if (m_type == kBuffered) KwGetErrorText(where, static_cast<uint32_t>(lastError));
  throw CFileException(CFileException::genericException, lastError, std::move(where));
}

void KwFile::WriteRetried(const uint8_t* data, size_t count) {
  while (count > 0) {
    const size_t n = WriteAttempts(data, count);
    data += n;
    count -= n;
  }
}

void KwFile::Write(const void* buffer, uint32_t count) {
  if (count == 0) return;
  if (MemoryBacked()) return m_memFile->Write(buffer, count);
  const auto* in = static_cast<const uint8_t*>(buffer);
  if (m_overlapped) {
    const ssize_t n = SystemWrite(in, count, m_overlappedOffset);
    if (n < 0) throw CFileException(CFileException::OsErrorToCause(errno), errno, m_strFileName);
    m_lastTransfer = static_cast<uint32_t>(n);
    m_overlappedOffset += n;
    if (static_cast<uint32_t>(n) < count) throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    return;
  }
  if (m_type != kBuffered) return WriteRetried(in, count);

  DropReadAhead();
  while (count > 0) {
    const uint32_t n = std::min(count, kBufferSize - m_writeFill);
    std::memcpy(m_buffer.data() + m_writeFill, in, n);
    m_writeFill += n;
    in += n;
    count -= n;
    if (m_writeFill == kBufferSize) {
      const size_t written = WriteAttempts(m_buffer.data(), m_writeFill);
      std::memmove(m_buffer.data(), m_buffer.data() + written, m_writeFill - written);
      m_writeFill -= static_cast<uint32_t>(written);
    }
  }
}

void KwFile::DropReadAhead() {
  if (m_readCount > m_readPos && m_hFile != kInvalidHandle)
    ::lseek(m_hFile, -static_cast<off_t>(m_readCount - m_readPos), SEEK_CUR);
  m_readCount = m_readPos = 0;
}

void KwFile::FlushBuffer() {
  if (m_type != kBuffered || MemoryBacked()) return;
  DropReadAhead();
  if (m_writeFill > 0) {
    const uint32_t fill = m_writeFill;
    m_writeFill = 0;  // a failed flush is reported once, not again by every later call
    WriteRetried(m_buffer.data(), fill);
  }
}

void KwFile::Flush() {
  if (MemoryBacked()) return m_memFile->Flush();
  FlushBuffer();
  CFile::Flush();
}

void KwFile::Close() {
  if (MemoryBacked()) return m_memFile->Close();
  if (m_hFile == kInvalidHandle) return;
  try {
    FlushBuffer();
  } catch (const CFileException&) {
    CloseHandle();
    throw;
  }
  CFile::Close();
}

void KwFile::Abort() {
  if (MemoryBacked()) return m_memFile->Abort();
  m_readCount = m_writeFill = m_readPos = 0;
  CloseHandle();
}

bool KwFile::WaitOverlapped(uint32_t& transferred) const {
  if (!m_overlapped) return false;
  transferred = m_lastTransfer;
  return true;
}

// ---- copies -------------------------------------------------------------------------------

namespace {
constexpr uint32_t kCopyPiece = 0x100000;

uint64_t CopyPieces(CFile& source, CFile& target) {
  std::vector<uint8_t> piece(kCopyPiece);
  uint64_t total = 0;
  for (;;) {
    const uint32_t n = source.Read(piece.data(), kCopyPiece);
    if (n == 0) break;
    target.Write(piece.data(), n);
    total += n;
  }
  return total;
}
}  // namespace

uint64_t KwFile::CopyTo(CFile& target) { return CopyPieces(*this, target); }
uint64_t KwFile::CopyFrom(CFile& source) { return CopyPieces(source, *this); }

// ---- replacement mode ---------------------------------------------------------------------

void KwFile::OpenWriteMode::Push(int32_t mode) {
  ReplaceModeState& state = ReplaceMode();
  state.saved.push_back(state.current);
  state.current = mode;
}

void KwFile::OpenWriteMode::Pop() {
  ReplaceModeState& state = ReplaceMode();
  if (state.saved.empty()) return;
  state.current = state.saved.back();
  state.saved.pop_back();
}

int32_t KwFile::OpenWriteMode::Current() { return ReplaceMode().current; }

// ---- free functions -----------------------------------------------------------------------

namespace {

// Deals with an existing file before a new one is created in its place: deleted outright
// or moved to the trash as the flags say, its write protection cleared when asked.
void RemoveExisting(const KwString& name, uint32_t flags) { KwDeleteFile(name, static_cast<int>(flags)); }

}  // namespace

std::unique_ptr<KwFile> KwCreateFileEx(const KwString& name, int32_t type, uint32_t replaceFlags) {
  if (replaceFlags != 0) {
    if (replaceFlags & kKwReplaceForceDelete) {
      RemoveExisting(name, replaceFlags);
    } else if (replaceFlags & kKwReplaceDeleteDirect) {
      RemoveExisting(name, kKwDeleteOutright);
    } else if (!KwIsTempFile(name)) {
      RemoveExisting(name, replaceFlags);
    }
  } else if (KwFile::OpenWriteMode::Current() != 0 && !KwIsTempFile(name)) {
    RemoveExisting(name, static_cast<uint32_t>(KwFile::OpenWriteMode::Current()));
  }
  RemoveExisting(name, kKwDeleteOutright);
  auto file = std::make_unique<KwFile>(type);
  if (!file->Open(name, kOpenCreateFlags)) return nullptr;
  return file;
}

std::unique_ptr<KwFile> KwCreateFile(const KwString& name) { return KwCreateFileEx(name, KwFile::kBuffered, 0); }

int32_t KwWriteFileReplacing(const KwString& name, const std::function<bool(KwFile&)>& write) {
  const std::string native = KwToNativePath(KwGetFullPath(name));
  if (native.empty()) {
    KwSetLastError(kKwErrBadArgument, u"no file name to write");
    return -1;
  }
  KwReplaceFile out(native);
  if (!out.Open()) return -1;
  KwFile file(KwFile::kBuffered);
  CFileException error;
  if (!file.Open(KwUtf8ToUtf16(out.TempPath()), CFile::typeBinary | CFile::modeCreate | CFile::modeWrite, &error)) {
    KwSetLastErrorFromErrno(error.m_lOsError > 0 ? static_cast<int>(error.m_lOsError) : EIO, name);
    return -1;
  }
  try {
    if (!write(file)) {
      file.Abort();
      return 0;
    }
    file.Close();
  } catch (const CFileException& e) {
    file.Abort();
    KwSetLastErrorFromErrno(e.m_lOsError > 0 ? static_cast<int>(e.m_lOsError) : EIO, name);
    return 0;
  }
  return out.Commit() ? 1 : 0;
}

std::unique_ptr<KwFile> KwOpenFileEx(const KwString& name, uint32_t typeAndFlags, int32_t) {
  if (typeAndFlags & kKwOpenAllowUrl) {
    if (std::unique_ptr<CFile> fetched = KwOpenUrl(name)) {
      std::unique_ptr<KwFile> temp = KwCreateTempFile(KwFile::kTempRemoveOnClose);
      try {
        temp->CopyFrom(*fetched);
      } catch (const CFileException&) {
        return nullptr;
      }
      temp->Seek(0, CFile::begin);
      return temp;
    }
  }
  auto file = std::make_unique<KwFile>(static_cast<int32_t>(typeAndFlags & 0xF));
  const uint32_t flags = CFile::typeBinary | CFile::modeRead |
                         ((typeAndFlags & kKwOpenExclusive) ? CFile::shareExclusive : CFile::shareDenyWrite);
  if (!file->Open(name, flags)) return nullptr;
  return file;
}

std::unique_ptr<KwFile> KwOpenWithType(const KwString& name, int32_t mode) {
  if (mode == 0) return nullptr;
  auto file = std::make_unique<KwFile>(KwFile::kPlain);
  const uint32_t flags = mode == 1 ? (CFile::typeBinary | CFile::modeRead | CFile::shareDenyWrite)
                                   : (CFile::typeBinary | CFile::modeReadWrite | CFile::shareExclusive);
  if (!file->Open(name, flags)) return nullptr;
  // The share mode is what these handles promise their holder: a deny-write handle
  // coexists with other readers' handles, an exclusive one with no other handle.
  if (!KwLockOpenFileShare(file->GetHandle(), mode != 1)) return nullptr;
  return file;
}

std::unique_ptr<KwFile> KwCreateTempFile(uint32_t flags) {
  auto file = std::make_unique<KwFile>(KwFile::kPlain);
  file->OpenTemp(flags);
  return file;
}

uint64_t KwCopyFileData(CFile* source, CFile* target, int64_t length) {
  if (!source || !target || length == 0) return 0;
  uint64_t wanted;
  if (length < 0) {
    const uint64_t size = source->GetLength();
    const uint64_t pos = source->GetPosition();
    if (pos >= size) return 0;
    wanted = size - pos;
  } else {
    wanted = static_cast<uint64_t>(length);
  }
  constexpr uint64_t kChunk = 0x1000000;
  std::vector<uint8_t> block(static_cast<size_t>(std::min(wanted, kChunk)));
  uint64_t copied = 0;
  while (copied < wanted) {
    const uint32_t ask = static_cast<uint32_t>(std::min(wanted - copied, kChunk));
    const uint32_t n = source->Read(block.data(), ask);
    if (n == 0) break;
    target->Write(block.data(), n);
    copied += n;
  }
  return copied;
}

namespace {
constexpr uint64_t kBlockPiece = 0x80000000ull;
constexpr uint64_t kProgressPiece = 0x4000000ull;

// Moves `count` bytes in pieces; `step` moves one piece and returns the bytes it moved.
template <class Step>
void InPieces(uint64_t& done, uint64_t count, uint64_t piece, KwProgress* progress, Step step) {
  while (done < count) {
    const uint64_t n = step(done, std::min(count - done, piece));
    if (n == 0) break;
    done += n;
    if (progress) progress->SetPos(static_cast<int64_t>(done), static_cast<int64_t>(count));
  }
}

uint64_t ReadPieces(CFile* file, void* buffer, uint64_t count, uint64_t piece, KwProgress* progress) {
  if (!file) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t done = 0;
  InPieces(done, count, piece, progress,
           [&](uint64_t at, uint64_t n) -> uint64_t { return file->Read(out + at, static_cast<uint32_t>(n)); });
  return done;
}

uint64_t WritePieces(CFile* file, const void* buffer, uint64_t count, uint64_t piece, KwProgress* progress) {
  if (!file) return 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint64_t done = 0;
  try {
    InPieces(done, count, piece, progress, [&](uint64_t at, uint64_t n) {
      file->Write(in + at, static_cast<uint32_t>(n));
      return n;
    });
  } catch (const CFileException&) {
    // The bytes before the failing piece are on disk; the caller learns how many.
  }
  return done;
}
}  // namespace

uint64_t KwFileReadBlocks(CFile* file, void* buffer, uint64_t count) {
  return ReadPieces(file, buffer, count, kBlockPiece, nullptr);
}

uint64_t KwFileWriteBlocks(CFile* file, const void* buffer, uint64_t count) {
  return WritePieces(file, buffer, count, kBlockPiece, nullptr);
}

uint64_t KwFileReadProgress(CFile* file, void* buffer, uint64_t size, uint64_t count, KwProgress* progress) {
  if (size == 0 || count == 0) return 0;
  return ReadPieces(file, buffer, size * count, kProgressPiece, progress);
}

uint64_t KwFileWriteProgress(CFile* file, const void* buffer, uint64_t size, uint64_t count, KwProgress* progress) {
  if (size == 0 || count == 0) return 0;
  return WritePieces(file, buffer, size * count, kProgressPiece, progress);
}
