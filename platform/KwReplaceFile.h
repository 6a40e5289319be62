#pragma once
// The one way to replace a file. Output goes to a uniquely named sibling of the target
// (created exclusively, so two processes writing one file never share a temporary), is
// flushed to disk, takes the old file's mode and is renamed over the target only when
// every write succeeded. On any failure, exception or early return the sibling is
// removed and the old file is left exactly as it was. A target that is a symbolic link is
// replaced by the new file, unless FollowLink() asks for the file the link points at.
#include <cstddef>
#include <cstdint>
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

  // Mode of the target when none exists yet (the umask still applies); default 0666.
  void SetNewFileMode(unsigned mode) { m_newMode = mode; }
  // Mode of the result whatever the old file's was (a copy keeps its source's mode).
  void SetMode(unsigned mode) {
    m_forcedMode = mode;
    m_hasForcedMode = true;
  }

  // Replaces the file a symbolic link at the target points at and keeps the link (settings
  // files a user has linked elsewhere). Never for a path that outside data chose.
  void FollowLink() { m_followLink = true; }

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
  // As Commit, but only when no target exists: when one does (another process made it
  // first) the sibling is removed, the target is left as it is and the result is false
  // with errno's EEXIST as the last error.
  bool CommitIfAbsent();
  // Removes the sibling and leaves the target untouched.
  void Abort();

 private:
  std::string m_targetPath;
  std::string m_tempPath;
  int m_fd = -1;
  bool m_failed = false;
  unsigned m_newMode = 0666;
  unsigned m_forcedMode = 0;
  bool m_hasForcedMode = false;
  bool m_followLink = false;

  bool Finish(bool replace);
};

// Replaces `targetPath` with what `write` produces. `write` writes through the
// KwReplaceFile (or its descriptor, or to TempPath() after closing nothing) and returns
// false to abandon. An exception from `write` removes the sibling and propagates.
bool KwReplaceFileWith(const std::string& targetPath, const std::function<bool(KwReplaceFile&)>& write);
// Replaces `targetPath` with `bytes`; a new file gets `newMode` less the umask.
bool KwReplaceFileContents(const std::string& targetPath, std::string_view bytes, unsigned newMode = 0666,
                           bool followLink = false);

// Copies `sourcePath` over `targetPath` (a regular file only; the copy keeps the source's
// mode). `progress` is told the bytes done and the total after every piece and returns
// true to stop; a stopped copy leaves the target untouched and sets *cancelled.
bool KwReplaceFileCopy(const std::string& sourcePath, const std::string& targetPath,
                       const std::function<bool(uint64_t done, uint64_t total)>& progress = {},
                       bool* cancelled = nullptr);

// Gives the file at `existingPath` a second name `keepPath` without touching the first
// (a hard link; a copy where the file system has none). Never replaces a file at
// `keepPath`. Savers keep an old generation this way before they replace the file, so
// that the file's own name is never missing, not even for a moment.
bool KwKeepFileAs(const std::string& existingPath, const std::string& keepPath);
