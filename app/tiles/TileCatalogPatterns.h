#pragma once
// The tile catalogue set of the web tile layer as the detailed tile dialog edits it: per
// zoom 2-18 the tile ids the user checks, the named patterns (entries 1 and up; entry 0 is
// the pattern in use), and the exchange of the patterns with other users as a CSV file
// (UTF-8 with its byte-order mark; one block of 22 lines a pattern, or one line a pattern).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/CJZoomMapTable.h"
#include "platform/KwString.h"

class CFile;

inline constexpr int kCatalogFirstZoom = 2;
inline constexpr int kCatalogLastZoom = 18;
inline constexpr int kCatalogZoomCount = kCatalogLastZoom - kCatalogFirstZoom + 1;

// One offered item of a zoom's combo.
struct CatalogItem {
  KwString id;
  KwString text;
};
// What the combo of zoom z (2-18) offers, in item order: "@low" from zoom 11, "@up" for
// 11-17, then the catalogue's entries at that zoom.
std::vector<CatalogItem> CatalogOffered(int zoom, const std::vector<CJTileCatalogEntry>& catalog);

// The dialog's state: its copy of the set, and per zoom the offered items and their checks.
class TileCatalogEditor {
 public:
  explicit TileCatalogEditor(const std::vector<CJTileCatalogEntry>& catalog);

  std::vector<CJZoomMapTable> set;
  std::vector<CatalogItem>& Offered(int zoom) { return m_offered[size_t(zoom - kCatalogFirstZoom)]; }
  const std::vector<CatalogItem>& Offered(int zoom) const { return m_offered[size_t(zoom - kCatalogFirstZoom)]; }
  std::vector<bool>& Checked(int zoom) { return m_checked[size_t(zoom - kCatalogFirstZoom)]; }
  const std::vector<bool>& Checked(int zoom) const { return m_checked[size_t(zoom - kCatalogFirstZoom)]; }

  // Shows pattern 0 (the standard table when the set is empty), or the last pattern of that
  // exact name.
  void LoadPattern(const KwString& name = {});
  // Stores the checks into pattern 0 (empty name) or into the named pattern (replaced, or
  // appended when new).
  void StorePattern(const KwString& name = {});
  // The names of patterns 1 and up.
  std::vector<KwString> PatternNames() const;
  // Removes the patterns at these list positions (position p is entry p + 1).
  void DeletePatterns(std::vector<int32_t> positions);

 private:
  std::vector<std::vector<CatalogItem>> m_offered;
  std::vector<std::vector<bool>> m_checked;
};

// The combo's text for a zoom with two or more checked items: the texts joined by the list
// separator and a blank.
KwString CatalogComboText(const std::vector<CatalogItem>& offered, const std::vector<bool>& checked);

// The CSV file of patterns 1 and up: the byte-order mark, then one block per pattern.
std::string ExportPatternsCsv(const std::vector<CJZoomMapTable>& set);
// The fields of a CSV line.
void SplitCsvLine(const KwString& line, std::vector<KwString>& fields);
// Appends the patterns of the file's lines to the set; the number appended.
int32_t ImportPatternsCsv(const std::vector<KwString>& lines, std::vector<CJZoomMapTable>& set);
// The lines of a CSV file from its position (encoding from its byte-order mark, else
// detected); none when it cannot be read.
std::vector<KwString> CsvFileLines(std::unique_ptr<CFile> file);
