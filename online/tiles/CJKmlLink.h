#pragma once
// A user tile source drawn over the agency's tiles: a raster tile URL or a reference to a
// WMTS client ("@WMTS"), as the web tile layer keeps and stores it (list 2 of its body).
#include <cstdint>
#include <span>

#include "platform/KwString.h"

class CFile;

inline constexpr char16_t kCJWmtsLinkUrl[] = u"@WMTS";

class CJKmlLink {
 public:
  static constexpr int32_t kVersion = 4;

  KwString title;
  KwString url;    // the URL or base URL of the tiles, or "@WMTS"
  KwString third;  // the image type with its "." for raster links; the WMTS client's index for "@WMTS"
  int32_t shown = 1;
  int32_t opacity = 255;
  int32_t kind = 0;  // 1 for links made by the raster tile URL dialog
  int32_t lowestZoom = 1;
  int32_t highestZoom = 18;
  int32_t byteOption1 = 0;
  int32_t byteOption2 = 0;
  int32_t option = 0;

  bool operator==(const CJKmlLink&) const = default;

  // The stored record (version 4) at the file's position; texts are cut to what the reader
  // keeps (4,094 units, the title 1,023). File failures throw CFileException.
  bool Write(CFile& file) const;
  // Reads a record that starts at bytes[0]; false for a version below 1 or fields running
  // past the end. A title that cannot be read whole within 1 to 1,023 units reads empty.
  bool Read(std::span<const uint8_t> bytes);
};
