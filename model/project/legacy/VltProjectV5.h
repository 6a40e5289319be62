#pragma once
// Records of the project forms that sit in the older model-file frame (a 496-byte container
// header first): the version-5 form and the version-4 form. Read only; never written.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/base/VltFolder.h"
#include "model/project/file/VltProjectFile.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

class KwProgress;

inline constexpr int32_t kVltV5HeaderSize = 2576;
inline constexpr int32_t kVltV5EntryCount = 256;
inline constexpr int32_t kVltV5ListSize = 528;
inline constexpr int32_t kVltV5FolderRecordSize = 256;
inline constexpr int32_t kVltV5LinkRecordSize = 64;
inline constexpr int32_t kVltV4HeaderSize = 1548;
// Section mask of a project read for use inside another one: no background projects.
inline constexpr int32_t kVltSectionsNoBackground = int32_t(0xFF7FFFFF);
// Attached-data id under which the older readers keep data the model has no field for.
inline constexpr int32_t kVltOldBlobId = 0xF100;

// A text of n bytes in the program's multibyte code page, ending at its first zero byte.
KwString VltOldText(std::span<const uint8_t> bytes);
// Reads a text of `length` bytes at the file's position (fewer bytes leave the rest empty).
KwString VltReadOldText(CFile& file, int64_t length);

// The project script of the older form: the bytes are copied unless they begin with the
// header of a scrambled script, which is not taken (result 0).
int CopyPlainScriptData(CFile& input, CFile& output, int32_t* flags);

// Locks a loaded linked object as its stored lock mode says (mode 0: a lock test that is
// released at once); the lock result, 1 or 0.
int32_t VltLockAsStored(VltBase& object, int32_t lockMode);

// The nesting depth of area-map project reads on this thread: embedded and linked ones both
// count, so a file of projects inside projects cannot recurse without end.
class VltAreaMapDepth {
 public:
  VltAreaMapDepth();
  ~VltAreaMapDepth();
  VltAreaMapDepth(const VltAreaMapDepth&) = delete;
  VltAreaMapDepth& operator=(const VltAreaMapDepth&) = delete;
  static int32_t Current();
};

// Rebuilds a folder's subtree from the depth-first folder records of the older forms,
// taking the folders' items from the front of `pending` (a null there is an object that
// could not be read: its place is consumed all the same). 1 when the folder's own record
// was read.
template <class T>
int ReadFolderTreeV5(VltFolder<T>& folder, CFile& file, std::vector<T*>& pending, size_t& next, int32_t depth = 0) {
  // Deeper trees than this are not made by any writer; a file claiming one is damaged.
  constexpr int32_t kMaxDepth = 256;
  uint8_t record[kVltV5FolderRecordSize];
  if (depth > kMaxDepth || file.Read(record, sizeof record) != sizeof record) return 0;
  const auto word = [&](size_t at) {
    return int32_t(uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
                   uint32_t(record[at + 3]) << 24);
  };
  if (word(0) != kVltV5FolderRecordSize) return 0;
  const KwString title = VltOldText({record + 12, 244});
  folder.SetTitle(title.c_str());
  for (int32_t i = 0; i < word(8) && next < pending.size(); ++i)
    if (T* item = pending[next++]) folder.AddItem(item);
  // Every subfolder needs a record of its own: a count past the bytes left is cut there.
  const int64_t left = int64_t(file.GetLength()) - int64_t(file.GetPosition());
  const int64_t subfolders = std::min<int64_t>(word(4), left / kVltV5FolderRecordSize);
  for (int64_t i = 0; i < subfolders; ++i) {
    auto* child = new VltFolder<T>(0);
    folder.AddFolder(child);
    ReadFolderTreeV5(*child, file, pending, next, depth + 1);
  }
  folder.SetModifiedTree(0, false, kVltFolderWholeTree);
  return 1;
}

// Places the pending objects in `root`: through the folder records at the file's position
// when `atRecords` (the section has them and the file is there), and whatever the records
// did not place goes to the root folder itself, never lost.
template <class T>
void PlaceInFoldersV5(VltFolder<T>& root, CFile& file, bool atRecords, std::vector<T*>& pending) {
  size_t next = 0;
  if (!(atRecords && ReadFolderTreeV5(root, file, pending, next))) next = 0;
  for (size_t i = next; i < pending.size(); ++i)
    if (pending[i]) root.AddItem(pending[i]);
}
