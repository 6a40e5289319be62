#include "app/tiles/TileCatalogPatterns.h"

#include "app/tiles/RasterTileLinks.h"

#include <algorithm>

#include "foundation/KwTextFile.h"
#include "foundation/KwTextUtil.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"

namespace {

constexpr char16_t kLowText[] = u"１つ下位レベルのタイルを伸長して利用する";
constexpr char16_t kUpText[] = u"１つ上位レベルのタイルを縮小して利用する";
constexpr int32_t kBlockZooms = kCJZoomMapZooms;
constexpr int32_t kCsvLineLimit = 0x400000;

CJZoomMapTable StandardTable() {
  CJZoomMapTable t;
  t.SetStandard();
  return t;
}

}  // namespace

std::vector<CatalogItem> CatalogOffered(int zoom, const std::vector<CJTileCatalogEntry>& catalog) {
  std::vector<CatalogItem> items;
  if (zoom >= 11) items.push_back({kCJMapIdLower, kLowText});
  if (zoom >= 11 && zoom <= 17) items.push_back({kCJMapIdUpper, kUpText});
  for (const CJTileCatalogEntry& e : catalog) {
    if (zoom < 0 || zoom >= int(e.zoomFlags.size()) || !e.zoomFlags[size_t(zoom)]) continue;
    const bool titled = e.groupTitle.find(e.title) != KwString::npos;
    items.push_back({e.id, titled ? e.groupTitle : e.groupTitle + u" " + e.title});
  }
  return items;
}

TileCatalogEditor::TileCatalogEditor(const std::vector<CJTileCatalogEntry>& catalog) {
  for (int z = kCatalogFirstZoom; z <= kCatalogLastZoom; ++z) {
    m_offered.push_back(CatalogOffered(z, catalog));
    m_checked.emplace_back(m_offered.back().size(), false);
  }
}

void TileCatalogEditor::LoadPattern(const KwString& name) {
  const CJZoomMapTable standard = StandardTable();
  const CJZoomMapTable* shown = set.empty() ? &standard : &set[0];
  if (!name.empty())
    for (size_t i = set.size(); i-- > 0;)
      if (set[i].title == name) {
        shown = &set[i];
        break;
      }
  for (int z = kCatalogFirstZoom; z <= kCatalogLastZoom; ++z) {
    const auto& offered = Offered(z);
    auto& checked = Checked(z);
    checked.assign(offered.size(), false);
    for (size_t i = 0; i < offered.size(); ++i)
      for (const KwString& id : shown->zooms[size_t(z)])
        if (offered[i].id == id) checked[i] = true;
  }
}

void TileCatalogEditor::StorePattern(const KwString& name) {
  CJZoomMapTable table = StandardTable();
  for (int z = kCatalogFirstZoom; z <= kCatalogLastZoom; ++z) {
    auto& ids = table.zooms[size_t(z)];
    ids.clear();
    for (size_t i = 0; i < Offered(z).size(); ++i)
      if (Checked(z)[i]) ids.push_back(Offered(z)[i].id);
  }
  if (set.empty()) set.push_back(table);
  if (name.empty()) {
    set[0] = table;
    return;
  }
  table.title = name;
  for (size_t i = 1; i < set.size(); ++i)
    if (set[i].title == name) {
      set[i] = table;
      return;
    }
  set.push_back(table);
}

std::vector<KwString> TileCatalogEditor::PatternNames() const {
  std::vector<KwString> names;
  for (size_t i = 1; i < set.size(); ++i) names.push_back(set[i].title);
  return names;
}

void TileCatalogEditor::DeletePatterns(std::vector<int32_t> positions) {
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    if (*it >= 0 && size_t(*it) + 1 < set.size()) set.erase(set.begin() + *it + 1);
}

KwString CatalogComboText(const std::vector<CatalogItem>& offered, const std::vector<bool>& checked) {
  KwString text;
  for (size_t i = 0; i < offered.size() && i < checked.size(); ++i) {
    if (!checked[i]) continue;
    if (!text.empty()) text += u", ";
    text += offered[i].text;
  }
  return text;
}

std::string ExportPatternsCsv(const std::vector<CJZoomMapTable>& set) {
  std::string out = "\xEF\xBB\xBF";
  for (size_t p = 1; p < set.size(); ++p) {
    const CJZoomMapTable& t = set[p];
    KwString block = KwFormat(u"\"%s\",20\r\n", t.title);
    for (int z = 0; z < kBlockZooms; ++z) {
      block += KwFormat(u"%d", int(t.zooms[size_t(z)].size()));
      for (const KwString& id : t.zooms[size_t(z)]) block += u"," + id;
      block += u"\r\n";
    }
    block += u"\r\n";
    out += KwUtf16ToUtf8(block);
  }
  return out;
}

void SplitCsvLine(const KwString& line, std::vector<KwString>& fields) {
  KwString text = line + u"\n";
  char16_t* context = nullptr;
  for (char16_t* f = KwNextArg(text.data(), &context); f; f = KwNextArg(nullptr, &context)) {
    KwString field(f);
    // Spreadsheets write ="text" to keep a text as it stands.
    if (field.size() >= 2 && field[0] == u'=' && field[1] == u'"') {
      field.erase(0, 2);
      if (!field.empty() && field.back() == u'"') field.pop_back();
    }
    fields.push_back(std::move(field));
  }
}

int32_t ImportPatternsCsv(const std::vector<KwString>& lines, std::vector<CJZoomMapTable>& set) {
  int32_t count = 0;
  std::vector<KwString> fields;
  for (size_t i = 0; i < lines.size(); ++i) {
    fields.clear();
    SplitCsvLine(lines[i], fields);
    if (fields.size() <= 1) continue;
    CJZoomMapTable table;
    table.title = fields[0];
    if (fields.size() == 2 && LeadingInt(fields[1]) == kBlockZooms) {
      for (int z = 0; z < kBlockZooms && i + 1 < lines.size(); ++z) {
        std::vector<KwString> ids;
        SplitCsvLine(lines[++i], ids);
        if (ids.size() <= 1) continue;
        const int32_t k = LeadingInt(ids[0]);
        for (int32_t j = 1; j <= k && size_t(j) < ids.size(); ++j) table.zooms[size_t(z)].push_back(ids[size_t(j)]);
      }
    } else {
      for (size_t j = 1; j <= size_t(kBlockZooms) && j < fields.size(); ++j) table.zooms[j - 1].push_back(fields[j]);
    }
    // Patterns 1 and up: an empty set first gets the pattern in use.
    if (set.empty()) set.push_back(StandardTable());
    set.push_back(std::move(table));
    ++count;
  }
  return count;
}

std::vector<KwString> CsvFileLines(std::unique_ptr<CFile> file) {
  std::vector<KwString> lines;
  std::unique_ptr<CFile> text = KwConvertToUnicode(std::move(file));
  if (!text) return lines;
  KwTextFile reader(std::move(text));
  reader.SetEncoding(KwTextFile::kUtf16Le);
  KwString line;
  while (reader.ReadLine(line, kCsvLineLimit)) {
    // The converted text ends with a zero character.
    if (const size_t zero = line.find(u'\0'); zero != KwString::npos) line.resize(zero);
    lines.push_back(line);
  }
  return lines;
}
