#pragma once
// The framework's file classes as the program uses them: a file object with the virtual
// interface every reader and writer takes (CFile), an in-memory file behind the same
// interface (CMemFile), and the exceptions they raise. The system handle is a POSIX file
// descriptor; names are UTF-16 inside and UTF-8 on the file system.
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/KwString.h"

// The framework's file exception: a cause, the system error and the file name.
class CFileException : public std::exception {
 public:
  enum Cause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  CFileException() = default;
  CFileException(int cause, long osError, KwString fileName)
      : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

  // The cause the framework derives from a system error (an errno value here).
  static int OsErrorToCause(int osError);
  const char* what() const noexcept override;

  int m_cause = none;
  long m_lOsError = -1;
  KwString m_strFileName;
};

// Raised when memory cannot be had.
class CMemoryException : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "out of memory"; }
};

// Raised for a programming error in the arguments (a null format, for instance).
// The one exception for an argument a function cannot use (a programming error).
class CInvalidArgException : public std::invalid_argument {
 public:
  CInvalidArgException() : std::invalid_argument("invalid argument") {}
  explicit CInvalidArgException(const std::string& what) : std::invalid_argument(what) {}
};

class CFile {
 public:
  enum OpenFlags : uint32_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    osNoBuffer = 0x10000,
    osWriteThrough = 0x20000,
    osRandomAccess = 0x40000,
    osSequentialScan = 0x80000,
    // The file is removed when it is closed.
    osDeleteOnClose = 0x80000000u,
    // Reads and writes go to a kept offset rather than the shared file position.
    osOverlapped = 0x40000000u,
  };
  enum SeekPosition : uint32_t { begin = 0, current = 1, end = 2 };

  static constexpr int kInvalidHandle = -1;

  CFile() = default;
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  virtual uint64_t GetPosition() const;
  // Opens the named file; false (and the exception object filled in) on failure.
  virtual bool Open(const KwString& name, uint32_t openFlags, CFileException* error = nullptr);
  // The new position, or -1 when the move failed (the framework throws; callers of this
  // program always want the -1).
  virtual int64_t Seek(int64_t offset, uint32_t from);
  virtual void SetLength(uint64_t length);
  virtual uint64_t GetLength() const;
  // Bytes read; 0 at the end of the file or on failure.
  virtual uint32_t Read(void* buffer, uint32_t count);
  // Writes every byte or throws CFileException.
  virtual void Write(const void* buffer, uint32_t count);
  // Closes without reporting anything.
  virtual void Abort();
  virtual void Flush();
  // Closes; throws CFileException when the close reports an error.
  virtual void Close();

  int64_t SeekToBegin() { return Seek(0, begin); }
  int64_t SeekToEnd() { return Seek(0, end); }
  const KwString& GetFilePath() const { return m_strFileName; }
  int GetHandle() const { return m_hFile; }

  int m_hFile = kInvalidHandle;
  bool m_bCloseOnDelete = false;
  KwString m_strFileName;

 protected:
  // Closes the descriptor and removes a delete-on-close file; returns the close error.
  int CloseHandle();
  bool m_deleteOnClose = false;
};

// A file in one block of memory that grows as it is written.
class CMemFile : public CFile {
 public:
  explicit CMemFile(uint32_t growBytes = 1024);
  // Over an existing block; with growBytes 0 the block's bytes are the file, otherwise
  // the file starts empty and may grow (the block must come from malloc then).
  CMemFile(uint8_t* buffer, size_t size, uint32_t growBytes = 0);
  ~CMemFile() override;

  uint64_t GetPosition() const override { return m_nPosition; }
  bool Open(const KwString&, uint32_t, CFileException* = nullptr) override { return false; }
  int64_t Seek(int64_t offset, uint32_t from) override;
  void SetLength(uint64_t length) override;
  uint64_t GetLength() const override { return m_nFileSize; }
  uint32_t Read(void* buffer, uint32_t count) override;
  void Write(const void* buffer, uint32_t count) override;
  void Abort() override { Close(); }
  void Flush() override {}
  void Close() override;

  // Hands the block over to the caller (who frees it with free) and leaves the file empty.
  uint8_t* Detach();
  // Makes the file use an existing block as with the block constructor.
  void Attach(uint8_t* buffer, size_t size, uint32_t growBytes = 0);
  const uint8_t* GetBuffer() const { return m_lpBuffer; }
  size_t GetBufferSize() const { return m_nBufferSize; }

  uint32_t m_nGrowBytes = 1024;
  size_t m_nPosition = 0;
  size_t m_nBufferSize = 0;
  size_t m_nFileSize = 0;
  uint8_t* m_lpBuffer = nullptr;
  bool m_bAutoDelete = true;

 protected:
  // Makes room for at least newSize bytes; throws CMemoryException when it cannot.
  virtual void GrowFile(size_t newSize);
  virtual uint8_t* Alloc(size_t bytes);
  virtual uint8_t* Realloc(uint8_t* block, size_t bytes);
  virtual void Free(uint8_t* block);
};
