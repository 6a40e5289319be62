#pragma once
// The display filter of a project: rows of a table that replace or hide colours, line
// styles, line widths, fill patterns, text sizes and label fonts while a map is painted,
// without touching the data or the rendering parameters. Lookups return 0 when the value
// passes (possibly replaced) and 1 when it is to be hidden, except where said.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltDb;

// Stored records as they sit in attribute values.
using TextSizeBytes = std::array<uint8_t, 40>;     // kind, flags, height, width, spacing (mm)
using FontRecordBytes = std::array<uint8_t, 108>;  // kind, edge word, hidden, alpha, edge width, LOGFONTW

// Whether two edge words describe the same edge and shadow.
bool IsSameColorSpec(int32_t a, int32_t b);

class DisplayFilter {
 public:
  // The table's name among the project's databases.
  static constexpr const char16_t* kTableName = u"@ColorFilter@";
  // Row flags.
  enum : int32_t {
    kColor = 0x3,
    kColorHide = 0x2,
    kLineStyle = 0x4,
    kLineWidth = 0x8,
    kFillPattern = 0x10,
    kTextSize = 0x20,
    kFont = 0x40,
  };

  // Builds the tables from the filter table (rows 1 to the record count, fields by position).
  void Load(VltDb& table);

  // Adding one row's pairs; the first row naming a value wins in the first four tables.
  void AddColor(int32_t flags, COLORREF match, COLORREF replacement);
  void AddLineStyle(int32_t match, int32_t replacement);
  void AddLineWidth(double match, double replacement);
  void AddFillPattern(int32_t match, int32_t replacement);
  void AddTextSize(const TextSizeBytes& match, const TextSizeBytes& replacement);
  void AddFont(const FontRecordBytes& match, const FontRecordBytes& replacement);
  void SetMode(int32_t mode) { m_mode = mode; }
  int32_t GetMode() const { return m_mode; }

  int32_t FilterColor(COLORREF& colour) const;
  int32_t FilterLineWidth(float& width) const;
  int32_t FilterLineStyle(uint32_t& style) const;
  int32_t FilterFillStyle(uint8_t& pattern) const;
  // 1 when a replacement was copied to `out`; otherwise the input is copied. Never hides.
  int32_t FilterTextSize(const TextSizeBytes* in, TextSizeBytes& out) const;
  // 1 when a replacement was copied to `out`; otherwise `out` is not written.
  int32_t FilterFont(const FontRecordBytes* in, FontRecordBytes& out) const;

 private:
  std::map<uint32_t, uint32_t> m_colors;
  std::map<int32_t, int32_t> m_lineStyles;
  std::map<float, float> m_lineWidths;
  std::map<int32_t, int32_t> m_fillPatterns;
  std::multimap<int32_t, std::pair<TextSizeBytes, TextSizeBytes>> m_textSizes;
  std::multimap<KwString, std::pair<FontRecordBytes, FontRecordBytes>> m_fonts;
  int32_t m_mode = 0;
};
