#pragma once
// The file class every program file goes through: a plain file, a memory file or a file
// with a 64 KiB read and write buffer in front of it, behind the one CFile interface so
// that readers and writers do not care where the bytes live. Writes are retried and
// throw CFileException when they fail; reads return byte counts and never throw.
#include <cstdint>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

#include "platform/CFile.h"
#include "platform/KwString.h"

class KwProgress;

// The in-house memory file: the framework's memory file with its own growth rule
// (requested size + twice the old capacity).
class KwMemFile : public CMemFile {
 public:
  explicit KwMemFile(bool autoDelete = true);
  // Over an existing block. With growStep 0 the block's bytes are the file; otherwise the
  // file starts empty. With autoDelete the file owns the block (from malloc) and may move it.
  KwMemFile(uint8_t* buffer, size_t size, uint32_t growStep, bool autoDelete);
  void SetAutoDelete(bool autoDelete) { m_bAutoDelete = autoDelete; }

 protected:
  void GrowFile(size_t newSize) override;
};

class KwFile : public CFile {
 public:
  enum Type : int32_t { kPlain = 0, kMemory = 1, kBuffered = 2 };
  static constexpr uint32_t kBufferSize = 0x10000;
  // Bits of OpenTemp's flags.
  static constexpr uint32_t kTempRemoveOnClose = 1;
  static constexpr uint32_t kTempRetryKeep = 2;

  explicit KwFile(int32_t type = kPlain);
  ~KwFile() override;

  uint64_t GetPosition() const override;
  bool Open(const KwString& name, uint32_t openFlags, CFileException* error = nullptr) override;
  int64_t Seek(int64_t offset, uint32_t from) override;
  void SetLength(uint64_t length) override;
  uint64_t GetLength() const override;
  uint32_t Read(void* buffer, uint32_t count) override;
  void Write(const void* buffer, uint32_t count) override;
  void Abort() override;
  void Flush() override;
  // Writes out pending output and closes; a failure to write it is thrown (after the
  // handle is closed) rather than lost.
  void Close() override;

  // Opens a new temporary file in the program's private temporary folder; falls back to
  // memory when no file can be made. Always succeeds.
  bool OpenTemp(uint32_t flags);
  bool IsOpen() const;
  int32_t GetType() const { return m_type; }
  // The inner memory file of a memory-backed object, else null.
  KwMemFile* GetMemFile() const { return m_memFile.get(); }
  // The whole contents in a block from malloc (the caller frees it); a memory-backed
  // object hands over its own block and is left empty. Null when nothing is open.
  uint8_t* ReadAll(size_t* size = nullptr);
  // Copies from this file's position to the end into target, in 1 MiB pieces.
  uint64_t CopyTo(CFile& target);
  // Copies from source's position to its end into this file, in 1 MiB pieces.
  uint64_t CopyFrom(CFile& source);
  // In positional (overlapped) mode: the bytes moved by the last read or write.
  bool WaitOverlapped(uint32_t& transferred) const;
  // Writes out pending buffered output and drops any read-ahead.
  void FlushBuffer();

  // A scope in which KwCreateFileEx deals with an existing file by the given replacement
  // mode (0: delete it; 1: move it to the trash). Scopes nest.
  class OpenWriteMode {
   public:
    explicit OpenWriteMode(int32_t mode) { Push(mode); }
    ~OpenWriteMode() { Pop(); }
    OpenWriteMode(const OpenWriteMode&) = delete;
    OpenWriteMode& operator=(const OpenWriteMode&) = delete;
    static void Push(int32_t mode);
    static void Pop();
    static int32_t Current();
  };

 protected:
  // One system write at the file position (or at `offset` when it is not negative);
  // a seam for tests that need a device that accepts nothing.
  virtual ssize_t SystemWrite(const void* buffer, size_t count, int64_t offset);

 private:
  bool MemoryBacked() const { return m_memFile != nullptr; }
  // Writes all bytes with the retry rule; throws CFileException.
  void WriteRetried(const uint8_t* data, size_t count);
  // One write with up to 10 attempts 10 ms apart; returns the bytes transferred (> 0).
  size_t WriteAttempts(const uint8_t* data, size_t count);
  void DropReadAhead();
  void MakeMemoryBacked();

  std::unique_ptr<KwMemFile> m_memFile;
  int32_t m_type;
  bool m_overlapped = false;
  int64_t m_overlappedOffset = 0;
  uint32_t m_lastTransfer = 0;
  KwString m_tempName;
  std::vector<uint8_t> m_buffer;
  uint32_t m_readCount = 0;
  uint32_t m_writeFill = 0;
  uint32_t m_readPos = 0;
};

// Replacement flags of KwCreateFileEx.
inline constexpr uint32_t kKwReplaceForceDelete = 0x1000;  // clear read-only, then delete
inline constexpr uint32_t kKwReplaceDeleteDirect = 0x8000;
// KwOpenFileEx: low four bits are the type; this bit asks for exclusive access.
inline constexpr uint32_t kKwOpenExclusive = 0x1000;
// KwOpenFileEx / KwOpenFile: the caller accepts an http, https or ftp URL for the name.
// Without it a name is always a local path, so a name read from a file never reaches
// the network on its own.
inline constexpr uint32_t kKwOpenAllowUrl = 0x10000;

// A new file of the given type, created empty for reading and writing after an existing
// file of that name was dealt with; null on failure. The caller deletes the object.
std::unique_ptr<KwFile> KwCreateFileEx(const KwString& name, int32_t type, uint32_t replaceFlags);
// A new buffered file (type 2, replace flags 0).
std::unique_ptr<KwFile> KwCreateFile(const KwString& name);
// An existing file opened for reading; with kKwOpenAllowUrl an http, https or ftp URL is
// downloaded into a temporary file positioned at its start.
std::unique_ptr<KwFile> KwOpenFileEx(const KwString& name, uint32_t typeAndFlags, int32_t unused = 0);
// Mode 0: null; 1: read, deny-write sharing; otherwise read-write, exclusive.
std::unique_ptr<KwFile> KwOpenWithType(const KwString& name, int32_t mode);
// A plain KwFile on which OpenTemp(flags) was called.
std::unique_ptr<KwFile> KwCreateTempFile(uint32_t flags);
// Replaces the file `name` with what `write` puts into a buffered file (through
// platform/KwReplaceFile.h: the old file stays whole until the new one is complete).
// 1 replaced; 0 when `write` returned false, a write threw CFileException or the move
// failed; -1 when no file could be created beside the target. The last error says why.
int32_t KwWriteFileReplacing(const KwString& name, const std::function<bool(KwFile&)>& write);

// Copies `length` bytes (-1: to the source's end) in chunks of at most 16 MiB.
uint64_t KwCopyFileData(CFile* source, CFile* target, int64_t length);
uint64_t KwFileReadBlocks(CFile* file, void* buffer, uint64_t count);
// Stops at a file exception and returns the bytes written before it.
uint64_t KwFileWriteBlocks(CFile* file, const void* buffer, uint64_t count);
// Reads size * count bytes in 64 MiB pieces, reporting each piece to the progress object.
uint64_t KwFileReadProgress(CFile* file, void* buffer, uint64_t size, uint64_t count, KwProgress* progress);
uint64_t KwFileWriteProgress(CFile* file, const void* buffer, uint64_t size, uint64_t count, KwProgress* progress);
