#pragma once
// The view-state block the document stores inside a project (attached data 256): the main
// frame's placement, the map views' areas, rotations and scroll-bar switches, and the
// attribute-table windows. Binary form: little-endian records, each starting with its own
// header size; offsets in a record's tables count from the record's own start, so the block
// reads back wherever it is embedded. Fields this program does not interpret are kept as
// they were read (each record keeps its raw header) and written back unchanged.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class CFile;

// The 44-byte window placement: length, flags, show command, minimised and maximised
// positions, normal rectangle.
struct DocWindowPlacement {
  int32_t length = 0, flags = 0, showCmd = 0;
  POINT minPosition{}, maxPosition{};
  RECT normalRect{};
};

struct ViewPaneState {
  static constexpr uint32_t kSize = 296;
  _ROTRECT view{};
  _FRECT extent{};
  double rotation = 0;
  uint8_t scrollBarsHidden = 0;
  std::array<uint8_t, kSize> raw{};  // options and spares as read
  int32_t Write(CFile& file) const;
  int32_t Read(CFile& file);
};

struct VltViewStateRecord {
  static constexpr uint32_t kSize = 280;
  int32_t valid = 1;
  int32_t rows = 1, columns = 1, mode = 0;
  std::array<ViewPaneState, 4> panes{};
  std::array<uint8_t, kSize> raw{};
  int32_t Write(CFile& file) const;
  int32_t Read(CFile& file);
};

struct DbViewState {
  static constexpr uint32_t kSize = 276;
  int32_t valid = 0;
  std::array<uint8_t, kSize> raw{};
  int32_t Write(CFile& file) const;
  int32_t Read(CFile& file);
};

struct DbDocState {
  static constexpr uint32_t kSize = 208;
  int32_t valid = 0;
  int32_t valueA = -1, valueB = 0;
  std::array<uint8_t, 16> key{};
  std::vector<DbViewState> windows;
  std::array<uint8_t, kSize> raw{};
  int32_t Write(CFile& file) const;
  int32_t Read(CFile& file);
};

class DocViewState {
 public:
  static constexpr uint32_t kSize = 304;
  int32_t version = 1;
  int32_t valid = 0;
  DocWindowPlacement framePlacement;
  RECT frameRect{};
  RECT spareRect{};
  bool maximised = false;
  bool minimised = false;
  KwString projectPath;
  std::vector<VltViewStateRecord> views;
  std::vector<DbDocState> databases;

  // 1 when written (the file then stands after the block), 0 for a block that is not valid.
  int32_t Write(CFile& file) const;
  // 1 and valid when a block was read at the file's position, else 0.
  int32_t Read(CFile& file);
};
