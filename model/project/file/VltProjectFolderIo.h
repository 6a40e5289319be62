#pragma once
// The two passes of a folder-tree section: folder titles with their item counts (which
// deal the list section's objects out to the folders), then folder bodies with the
// attached objects and the offsets of the subfolders' bodies.
#include <deque>
#include <vector>

#include "model/project/VltMgr.h"
#include "model/project/file/VltProjectFile.h"
#include "model/project/file/VltProjectFileIo.h"

namespace vlt_folder_io {

// Folder trees nest far less deeply than this; a file that claims more is cut off there
// rather than recursing as deep as its bytes allow.
inline constexpr int32_t kMaxDepth = 256;
inline thread_local int32_t g_readDepth = 0;

struct DepthGuard {
  DepthGuard() { ++g_readDepth; }
  ~DepthGuard() { --g_readDepth; }
  bool TooDeep() const { return g_readDepth > kMaxDepth; }
};

inline void PutRecord(CFile& file, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  uint8_t record[kVltObjectBlockSize] = {};
  vlt_le::Put32(record, uint32_t(a));
  vlt_le::Put32(record + 4, uint32_t(b));
  vlt_le::Put32(record + 8, uint32_t(c));
  vlt_le::Put32(record + 12, uint32_t(d));
  vlt_le::Put32(record + 16, uint32_t(e));
  file.Write(record, sizeof record);
}

inline bool GetRecord(CFile& file, int32_t (&fields)[4]) {
  uint8_t record[kVltObjectBlockSize];
  if (!VltReadExact(file, record, sizeof record)) return false;
  for (int i = 0; i < 4; ++i) fields[i] = int32_t(vlt_le::Get32(record + 4 * i));
  return fields[0] == kVltObjectBlockSize;
}

}  // namespace vlt_folder_io

template <class T>
int32_t VltMgr::WriteFolderTitles(VltFolder<T>& folder, CFile& file) {
  const KwString& title = folder.GetTitle();
  vlt_folder_io::PutRecord(file, kVltObjectBlockSize, folder.GetChildCount(), folder.GetOwnItemCount(),
                           int32_t(title.size()), 1);
  if (!title.empty()) {
    std::vector<uint8_t> units(title.size() * 2);
    for (size_t i = 0; i < title.size(); ++i) vlt_le::Put16(units.data() + 2 * i, uint16_t(title[i]));
    file.Write(units.data(), uint32_t(units.size()));
  }
  for (int32_t i = 0; i < folder.GetChildCount(); ++i) WriteFolderTitles(*folder.GetChild(i), file);
  folder.SetModifiedTree(0, false, kVltFolderWholeTree);
  return 1;
}

template <class T>
int32_t VltMgr::WriteFolderBodies(VltFolder<T>& folder, CFile& file) {
  const uint64_t start = file.GetPosition();
  vlt_folder_io::PutRecord(file, kVltObjectBlockSize, folder.GetChildCount(), 0, 0, 0);
  if (T* attached = folder.GetCompanion()) attached->WriteBody(file, nullptr, nullptr);
  const int32_t children = folder.GetChildCount();
  if (children > 0) {
    const uint64_t tableAt = file.GetPosition();
    std::vector<uint8_t> table(size_t(children) * 4, 0);
    file.Write(table.data(), uint32_t(table.size()));
    for (int32_t i = 0; i < children; ++i) {
      vlt_le::Put32(table.data() + 4 * i, uint32_t(file.GetPosition() - start));
      WriteFolderBodies(*folder.GetChild(i), file);
    }
    const int64_t end = int64_t(file.GetPosition());
    file.Seek(int64_t(tableAt), CFile::begin);
    file.Write(table.data(), uint32_t(table.size()));
    file.Seek(end, CFile::begin);
  }
  folder.SetModifiedTree(0, false, kVltFolderWholeTree);
  return 1;
}

template <class T>
int32_t VltMgr::ReadFolderTitles(VltFolder<T>& folder, CFile& file, std::deque<T*>& pending) {
  const vlt_folder_io::DepthGuard depth;
  if (depth.TooDeep()) return 0;
  int32_t f[4];
  if (!vlt_folder_io::GetRecord(file, f)) return 0;
  const int32_t children = f[1], items = f[2], titleLength = f[3];
  // Every count is bounded by what the file still holds: a title by its bytes, each
  // subfolder by at least its own record.
  if (titleLength < 0 || uint64_t(titleLength) * 2 > VltBytesLeft(file)) return 0;
  if (children < 0 || uint64_t(children) * kVltObjectBlockSize > VltBytesLeft(file) - uint64_t(titleLength) * 2)
    return 0;
  KwString title(size_t(titleLength), u'\0');
  if (titleLength > 0) {
    std::vector<uint8_t> units(size_t(titleLength) * 2);
    if (!VltReadExact(file, units.data(), units.size())) return 0;
    for (int32_t i = 0; i < titleLength; ++i) title[size_t(i)] = char16_t(vlt_le::Get16(units.data() + 2 * i));
  }
  folder.SetTitle(title.c_str());
  for (int32_t i = 0; i < items && !pending.empty(); ++i) {
    T* item = pending.front();
    pending.pop_front();
    if (item && !folder.AddItem(item)) delete item;
  }
  for (int32_t i = 0; i < children; ++i) {
    auto* child = new VltFolder<T>(folder.GetCompanion() ? 0 : VltFolder<T>::kNoCompanion);
    if (!folder.AddFolder(child)) {
      delete child;
      break;
    }
    if (!ReadFolderTitles(*child, file, pending)) break;
  }
  folder.SetModifiedTree(0, false, kVltFolderWholeTree);
  return 1;
}

template <class T>
int32_t VltMgr::ReadFolderBodies(VltFolder<T>& folder, CFile& file) {
  const uint64_t start = file.GetPosition();
  int32_t f[4];
  if (!vlt_folder_io::GetRecord(file, f)) return 0;
  if (T* attached = folder.GetCompanion()) attached->ReadBody(file, nullptr, nullptr);
  const int32_t children = f[1];
  if (children > 0 && children == folder.GetChildCount() && uint64_t(children) * 4 <= VltBytesLeft(file)) {
    std::vector<uint8_t> table(size_t(children) * 4);
    if (VltReadExact(file, table.data(), table.size())) {
      for (int32_t i = 0; i < children; ++i) {
        const int64_t offset = int32_t(vlt_le::Get32(table.data() + 4 * i));
        // A subfolder's body lies after its parent's record; anything else is a loop.
        if (offset < kVltObjectBlockSize || file.Seek(int64_t(start) + offset, CFile::begin) < 0) continue;
        ReadFolderBodies(*folder.GetChild(i), file);
      }
    }
  }
  folder.SetModifiedTree(0, false, kVltFolderWholeTree);
  return 1;
}

// Places the objects of a list section into their tree: through the folder-tree section
// when there is one, and every object the tree did not take into the root folder, so
// that nothing read is lost.
template <class T>
void VltPlacePending(CFile& file, int64_t start, const _FILEPTR& treeEntry, VltFolder<T>& root, std::deque<T*>& pending,
                     bool fallbackToRoot = true) {
  int32_t titles = 0;
  if (treeEntry.count >= 1 && VltProjectFileIo::SeekTo(file, start, treeEntry.offset)) {
    titles = VltMgr::ReadFolderTitles(root, file, pending);
    if ((titles || !fallbackToRoot) && treeEntry.count >= 2) VltMgr::ReadFolderBodies(root, file);
  }
  while (!pending.empty()) {
    T* object = pending.front();
    pending.pop_front();
    if (object && !root.AddItem(object)) delete object;
  }
}
