#pragma once
// A zoom-map table: zoom by zoom, the catalogue maps to draw (first at the bottom). Besides
// catalogue ids a list may hold an empty id (nothing at that zoom), "@low" (the next lower
// zoom's map, stretched) and "@up" (the next higher zoom's map, reduced). A web tile layer
// keeps a list of tables and draws table 0; the others are presets.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/KwString.h"

class CFile;

inline constexpr int kCJZoomMapZooms = 20;
inline constexpr char16_t kCJMapIdLower[] = u"@low";
inline constexpr char16_t kCJMapIdUpper[] = u"@up";

class CJZoomMapTable {
 public:
  static constexpr int32_t kRecordSize = 528;
  static constexpr int32_t kVersion = 2;

  KwString title;
  std::array<std::vector<KwString>, kCJZoomMapZooms> zooms;

  bool operator==(const CJZoomMapTable&) const = default;

  // Appends the standard table (one id per zoom) and sets the title "標準".
  void SetStandard();

  // The stored record at the file's position (written version 2). File failures throw
  // CFileException.
  bool Write(CFile& file) const;
  // Reads a record that starts at bytes[0]; `bytes` runs to the end of the body that holds
  // it. False for a wrong record size. Ids that could leave a cache folder are dropped.
  bool Read(std::span<const uint8_t> bytes);
};
