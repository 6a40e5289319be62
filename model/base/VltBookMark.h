#pragma once
// A project's saved views: VltBookMarkList is a named list of bookmarks that may hold
// further lists; a VltBookMark holds a name, a rotated rectangle, its creation time, texts
// and flags and, optionally, a display mode and print settings of its own. The project
// stores its root list as one section of its file and writes the tree back unchanged.
//
// The display mode and print settings belong to later subsystems; they are made through
// the hand-off registry (VltKeptObject.h), so a build without them keeps their bodies as
// read and writes them back.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/base/VltBase.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

class VltBookMark {
 public:
  static constexpr int32_t kHeadSize = 128;
  static constexpr int32_t kExtraEntries = 2;

  VltBookMark();
  virtual ~VltBookMark();
  VltBookMark(const VltBookMark&) = delete;
  VltBookMark& operator=(const VltBookMark&) = delete;

  int32_t GetId() const { return m_id; }

  // Writes the record at the file's position (offsets inside count from its first byte).
  bool Write(CFile& file) const;
  // Reads a record at the file's position; false when its head is short or not 128 bytes.
  // A display mode or print settings that cannot be read are dropped, the rest kept.
  bool Read(CFile& file);

  int32_t Flag1 = 0;  // the flags are stored as one byte each
  int32_t Flag2 = 0;
  int32_t Flag3 = 0;
  KwString Name;
  int32_t Setting = 0;
  _ROTRECT Rect;
  double Value = 0;
  DATE Created = 0;
  std::unique_ptr<VltBase> DispMode;  // a display mode, optional
  KwString Text2;
  std::unique_ptr<VltBase> PrintInfo;  // print settings, optional
  KwString Text3;

 private:
  int32_t m_id;
};

class VltBookMarkList {
 public:
  static constexpr int32_t kHeadSize = 96;

  VltBookMarkList();
  virtual ~VltBookMarkList();
  VltBookMarkList(const VltBookMarkList&) = delete;
  VltBookMarkList& operator=(const VltBookMarkList&) = delete;

  int32_t GetId() const { return m_id; }
  const KwString& GetName() const { return m_name; }
  void SetName(KwStringView name) { m_name = KwString(name); }

  // Own bookmarks; with the flag, those of the whole tree.
  int32_t GetCount(bool withSubLists) const;
  size_t GetBookMarkCount() const { return m_marks.size(); }
  VltBookMark* GetBookMark(size_t i) const { return i < m_marks.size() ? m_marks[i].get() : nullptr; }
  size_t GetListCount() const { return m_lists.size(); }
  VltBookMarkList* GetList(size_t i) const { return i < m_lists.size() ? m_lists[i].get() : nullptr; }
  VltBookMark* Add(std::unique_ptr<VltBookMark> mark);
  VltBookMarkList* AddList(std::unique_ptr<VltBookMarkList> list);

  // Writes the list as a section at the file's position and fills its entry (relative to
  // base). A list whose whole tree holds no bookmark writes nothing and leaves the entry.
  void WriteSection(CFile& file, _FILEPTR& entry, int64_t base) const;
  // Reads a section into the list, appending to what it holds; false when the entry is
  // missing or its count not positive, or the head cannot be read or is not 96 bytes.
  bool ReadSection(CFile& file, const _FILEPTR& entry, int64_t base);
  // The older form (16-byte entries), read only.
  bool ReadSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base);

 private:
  struct ReadGuard;
  bool ReadAt(CFile& file, int64_t offset, int64_t base, bool older, ReadGuard& guard);

  int32_t m_id;
  KwString m_name;
  std::vector<std::unique_ptr<VltBookMark>> m_marks;
  std::vector<std::unique_ptr<VltBookMarkList>> m_lists;
};
