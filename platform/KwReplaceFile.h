#pragma once
// The one way to replace a file. Output goes to a uniquely named sibling of the target
// (created exclusively, so two processes writing one file never share a temporary), is
// flushed to disk, takes the old file's mode and is renamed over the target only when
// every write succeeded. On any failure, exception or early return the sibling is
// removed and the old file is left exactly as it was.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/KwString.h"

class KwReplaceFile {
 public:
  // targetPath: native UTF-8 path of the file to replace (it need not exist yet).
  explicit KwReplaceFile(std::string targetPath);
  explicit KwReplaceFile(KwStringView targetPath);
  ~KwReplaceFile();  // abandons the sibling when Commit was not reached
  KwReplaceFile(const KwReplaceFile&) = delete;
  KwReplaceFile& operator=(const KwReplaceFile&) = delete;

  // Creates the sibling; false (with the last error set) when the folder is not writable.
  bool Open();
  bool IsOpen() const { return m_fd >= 0; }
  // Descriptor of the sibling, for writers that need one (zip, image and PDF libraries).
  int Fd() const { return m_fd; }
  const std::string& TempPath() const { return m_tempPath; }
  const std::string& TargetPath() const { return m_targetPath; }

  // Writes all bytes; a failure is sticky: Commit then fails and removes the sibling.
  bool Write(const void* data, size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Marks the output as failed (a caller's own writer reported an error).
  void Fail() { m_failed = true; }
  bool Failed() const { return m_failed; }

  // Flushes to disk, gives the sibling the old file's mode (or the umask's default for a
  // new file), closes it and renames it over the target. False leaves the target untouched.
  bool Commit();
  // Removes the sibling and leaves the target untouched.
  void Abort();

 private:
  std::string m_targetPath;
  std::string m_tempPath;
  int m_fd = -1;
  bool m_failed = false;
};

// Replaces `targetPath` with what `write` produces. `write` writes through the
// KwReplaceFile (or its descriptor, or to TempPath() after closing nothing) and returns
// false to abandon. An exception from `write` removes the sibling and propagates.
bool KwReplaceFileWith(const std::string& targetPath, const std::function<bool(KwReplaceFile&)>& write);
// Replaces `targetPath` with `bytes`.
bool KwReplaceFileContents(const std::string& targetPath, std::string_view bytes);
