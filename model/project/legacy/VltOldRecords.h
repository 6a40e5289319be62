#pragma once
// Small readers shared by the older project forms: fixed-size records read whole, words
// taken from them with bounds checks, and positions checked against the file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/base/VltBase.h"
#include "model/base/VltFileError.h"
#include "model/project/file/VltProjectFile.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

namespace vlt_old {

// The little-endian int32 at `at`; 0 when the record is shorter.
inline int32_t Word(std::span<const uint8_t> bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0;
  return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                 uint32_t(bytes[at + 3]) << 24);
}

// Reads exactly `count` bytes into a zeroed buffer; false on a short read.
inline bool ReadRecord(CFile& file, std::vector<uint8_t>& buffer, size_t count) {
  buffer.assign(count, 0);
  return file.Read(buffer.data(), uint32_t(count)) == count;
}

inline int64_t BytesLeft(CFile& file) { return int64_t(file.GetLength()) - int64_t(file.GetPosition()); }

// Moves to a position inside the file; false (position unchanged) outside it.
inline bool SeekTo(CFile& file, int64_t position) {
  return position >= 0 && position <= int64_t(file.GetLength()) && file.Seek(position, CFile::begin) == position;
}

// Sets the output alone: 0 on success, or the code a reader answers while it hands the
// file on to an older reader. A failure goes through VltFail.
inline void SetError(int32_t* error, int64_t code) {
  if (error) *error = int32_t(code);
}

// The project's password in the narrow form the older files key their ciphers with, at
// most `capacity` bytes.
inline std::string NarrowPassword(const VltBase& project, int32_t capacity) {
  std::vector<char> buffer(size_t(capacity) + 1, 0);
  const int32_t n = project.GetPasswordA(buffer.data(), capacity);
  return std::string(buffer.data(), size_t(n > 0 ? n : 0));
}

// The path a project's relative links resolve against: the file the project was opened
// from (a body deciphered or fetched into a temporary file still belongs there), else the
// file being read.
inline KwString LinkBase(const VltBase& project, CFile& file) {
  const KwString current = project.GetCurrentFilePath();
  return current.empty() ? KwString(file.GetFilePath()) : current;
}

// Loads a linked object from a local file that the project's folder holds or that the
// installed approval allows; anything else is not opened.
inline bool LoadLinkedLocal(VltBase& object, const KwString& base, const KwString& resolved, int32_t* error,
                            KwProgress* progress) {
  if (!VltMayReadLinked(base, resolved, error)) return false;
  return object.LoadFile(resolved, error, progress);
}

// A path that names a server address rather than a file.
inline bool IsAddress(const KwString& path) {
  return KwAsciiStartsNoCase(path, u"http:") || KwAsciiStartsNoCase(path, u"https:") ||
         KwAsciiStartsNoCase(path, u"ftp:");
}

}  // namespace vlt_old
