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
inline constexpr int32_t kVltV6HeaderSize = 1056;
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

// The head of one folder record of the older forms.
struct VltOldFolderHead {
  KwString title;
  int32_t items = 0;
  int32_t subfolders = 0;
};

// Rebuilds a folder's subtree from depth-first folder records, each head read by
// `readHead` (false when the record is not there or not whole), taking the folders' items
// from the front of `pending` (a null there is an object that could not be read: its
// place is consumed all the same). Every subfolder needs a record of at least
// `minRecordSize` bytes: a count past the bytes left is cut there. 1 when the folder's
// own record was read.
template <class T, class ReadHead>
int ReadOldFolderTree(VltFolder<T>& folder, CFile& file, std::vector<T*>& pending, size_t& next,
                      int64_t minRecordSize, const ReadHead& readHead, int32_t depth = 0) {
  // Deeper trees than this are not made by any writer; a file claiming one is damaged.
  constexpr int32_t kMaxDepth = 256;
  VltOldFolderHead head;
  if (depth > kMaxDepth || !readHead(file, head)) return 0;
  folder.SetTitle(head.title.c_str());
  for (int32_t i = 0; i < head.items && next < pending.size(); ++i)
    if (T* item = pending[next++]) folder.AddItem(item);
  const int64_t left = int64_t(file.GetLength()) - int64_t(file.GetPosition());
  const int64_t subfolders = std::min<int64_t>(head.subfolders, left / minRecordSize);
  for (int64_t i = 0; i < subfolders; ++i) {
    auto* child = new VltFolder<T>(0);
    folder.AddFolder(child);
    ReadOldFolderTree(*child, file, pending, next, minRecordSize, readHead, depth + 1);
  }
  folder.SetModifiedTree(0, false, kVltFolderWholeTree);
  return 1;
}

// The folder records of version 5: a fixed record with the title inside.
template <class T>
int ReadFolderTreeV5(VltFolder<T>& folder, CFile& file, std::vector<T*>& pending, size_t& next) {
  const auto readHead = [](CFile& in, VltOldFolderHead& head) {
    uint8_t record[kVltV5FolderRecordSize];
    if (in.Read(record, sizeof record) != sizeof record) return false;
    const auto word = [&](size_t at) {
      return int32_t(uint32_t(record[at]) | uint32_t(record[at + 1]) << 8 | uint32_t(record[at + 2]) << 16 |
                     uint32_t(record[at + 3]) << 24);
    };
    if (word(0) != kVltV5FolderRecordSize) return false;
    head.title = VltOldText({record + 12, 244});
    head.items = word(8);
    head.subfolders = word(4);
    return true;
  };
  return ReadOldFolderTree(folder, file, pending, next, kVltV5FolderRecordSize, readHead);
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
