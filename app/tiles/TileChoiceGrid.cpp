#include "app/tiles/TileChoiceGrid.h"

namespace {

TileGridSpec MakeGrid3() {
  TileGridSpec s;
  s.kind = TileGridKind::Grid3;
  s.templateId = 2006;
  s.caption = u"Ver3 背景地図データの選択";
  s.defaultWord = 17456;
  s.columnsRead = 4;
  s.section = u"V3TileDlg";
  s.columnPlace = {0, 1, 2, 3};
  s.fixedPlace = {{2671, 4}, {2672, 4}, {2673, 4}, {2674, 4}};
  s.headers = {u"3秒タイル", u"7.5秒タイル", u"15秒タイル", u"30秒タイル", u"60秒タイル～"};
  s.rows = {
      {0, u"災害復興計画基図", {0, 1}, {}},
      {1, u"代理発信 都市計画基図\n（市町村ごと）", {0, 1}, {}},
      {2, u"砂防基盤図\n（都道府県ごと）", {0, 1}, {}},
      {3, u"2500レベル基盤地図情報", {1}, {}},
      {4, u"電子国土基本図（地図情報）", {2, 3}, {2671}},
      {-1, u"小縮尺地図（200000）", {}, {2672}},
      {-1, u"小縮尺地図（1000000）", {}, {2673}},
      {-1, u"小縮尺地図（日本全図）", {}, {2674}},
      {8, u"電子国土基本図（オルソ画像）", {0, 1, 2, 3}, {}},
      {9, u"東日本大震災被災地オルソ画像\n（2011年3～4月）", {0, 1, 2, 3}, {}},
      {10, u"東日本大震災被災地オルソ画像\n（2011年5～9月）", {0, 1, 2, 3}, {}},
      {11, u"国土画像情報（1974～1978）", {1, 2, 3}, {}},
      {12, u"国土画像情報（1979～1983）", {1, 2, 3}, {}},
      {13, u"国土画像情報（1984～1986）", {1, 2, 3}, {}},
      {14, u"国土画像情報（1988～1990）", {1, 2, 3}, {}},
  };
  s.fixedDown = {2671, 2672, 2673, 2674};
  s.linkText = u"背景地図等データの種類及び技術情報のページへ";
  s.linkTarget = u"portalsite/docs/data/03Oct2011_haikei.pdf";
  return s;
}

TileGridSpec MakeMapSet4() {
  TileGridSpec s;
  s.kind = TileGridKind::MapSet4;
  s.templateId = 2007;
  s.caption = u"地理院タイルの選択";
  s.defaultWord = 1040;
  s.columnsRead = 4;
  s.section = u"V4TileDlg";
  // The word's columns: 0 zoom 18, 1 zooms 17-15, 2 zooms 8-5 (column 3 has no buttons);
  // the bands 14-12 and 11-9 are fixed.
  s.headers = {u"18", u"17～15", u"14～12", u"11～9", u"8～5"};
  s.columnPlace = {0, 1, 4, 3};
  s.fixedPlace = {{2671, 2}, {2672, 3}};
  s.rows = {
      {0, u"2500レベル基盤地図情報", {0}, {}},
      {1, u"電子国土基本図（地図情報）", {1}, {}},
      {-1, u"小縮尺地図（200000）", {}, {2671}},
      {-1, u"小縮尺地図（1000000）", {}, {2672}},
      {4, u"小縮尺地図（日本全図）", {2}, {}},
      {5, u"段彩陰影図", {2}, {}},
      {6, u"(英語版)", {2}, {}},
      {8, u"電子国土基本図（オルソ画像）", {1}, {}},
      {9, u"東日本大震災被災地オルソ画像\n（2011年3～4月）", {1}, {}},
      {10, u"東日本大震災被災地オルソ画像\n（2011年5～2012年4月）", {0, 1}, {}},
      {11, u"国土画像情報（1974～1978）", {1}, {}},
      {12, u"国土画像情報（1979～1983）", {1}, {}},
      {13, u"国土画像情報（1984～1986）", {1}, {}},
      {14, u"国土画像情報（1988～1990）", {1}, {}},
  };
  s.fixedDown = {2671, 2672};
  s.linkText = u"\u3000「地理院タイルを用いた開発」\u3000のページへ";
  s.linkTarget = u"help/development.html";
  return s;
}

TileGridSpec MakeBand43() {
  TileGridSpec s;
  s.kind = TileGridKind::Band43;
  s.templateId = 2045;
  s.caption = u"地理院タイルの選択";
  s.defaultWord = 274960;
  s.columnsRead = 5;
  s.section = u"V43TileDlg";
  s.columnPlace = {0, 1, 2, 3, 4};
  s.headers = {u"18", u"17～15", u"14～12", u"11～9", u"8～5"};
  s.rows = {
      {0, u"基盤地図情報", {0}, {}},
      {1, u"電子国土基本図（地図情報）", {1}, {}},
      {2, u"小縮尺地図（200000）", {2}, {}},
      {3, u"小縮尺地図（1000000）", {3, 4}, {}},
      {4, u"小縮尺地図（日本とその周辺）", {4}, {}},
      {5, u"色別標高図", {2, 3, 4}, {}},
      {6, u"淡色地図", {0, 1, 2, 3, 4}, {}},
      {7, u"白地図", {2, 3, 4}, {}},
      {8, u"電子国土基本図（オルソ画像）\r\n ランドサットモザイク画像", {0, 1, 2, 3, 4}, {}},
      {9, u"東日本大震災被災地オルソ画像\n（2011年3月～4月）", {1}, {}},
      {10, u"東日本大震災被災地オルソ画像\n（2011年5月～2012年4月）", {0, 1}, {}},
      {11, u"国土画像情報（1974～1978）", {1}, {}},
      {12, u"国土画像情報（1979～1983）", {1}, {}},
      {13, u"国土画像情報（1984～1986）", {1}, {}},
      {14, u"国土画像情報（1988～1990）", {1}, {}},
  };
  s.linkText = u"地理院地図ヘルプのページへ";
  s.linkTarget = u"help/";
  return s;
}

}  // namespace

const TileGridSpec& TileGridSpecOf(TileGridKind kind) {
  static const TileGridSpec grid3 = MakeGrid3(), mapSet4 = MakeMapSet4(), band43 = MakeBand43();
  switch (kind) {
    case TileGridKind::Grid3: return grid3;
    case TileGridKind::MapSet4: return mapSet4;
    default: return band43;
  }
}

int TileGridPlace(const TileGridSpec& spec, int32_t id) {
  if (auto it = spec.fixedPlace.find(id); it != spec.fixedPlace.end()) return it->second;
  const int column = (id - kTileGridFirstId) / 16;
  if (id < kTileGridFirstId || column >= int(spec.columnPlace.size())) return -1;
  return spec.columnPlace[size_t(column)];
}

TileChoiceGrid::TileChoiceGrid(TileGridKind kind) : m_spec(TileGridSpecOf(kind)) {
  for (const TileGridRow& row : m_spec.rows) {
    for (int c : row.columns) m_down[TileGridButtonId(c, row.row)] = false;
    for (int32_t id : row.fixedIds) m_down[id] = false;
  }
}

bool TileChoiceGrid::IsDown(int32_t id) const {
  auto it = m_down.find(id);
  return it != m_down.end() && it->second;
}

std::vector<int32_t> TileChoiceGrid::Ids() const {
  std::vector<int32_t> ids;
  for (const auto& [id, down] : m_down) ids.push_back(id);
  return ids;
}

void TileChoiceGrid::SetWord(int32_t word) {
  if (word == 0) word = m_spec.defaultWord;
  for (int i = 0; i < m_spec.columnsRead; ++i)
    for (int j = 0; j < 16; ++j) {
      auto it = m_down.find(TileGridButtonId(i, j));
      if (it != m_down.end()) it->second = ((uint32_t(word) >> (4 * i)) & 0xF) == uint32_t(j);
    }
  for (int32_t id : m_spec.fixedDown) m_down[id] = true;
}

void TileChoiceGrid::CheckOnlyInRange(int32_t first, int32_t last, int32_t id) {
  for (auto it = m_down.lower_bound(first); it != m_down.end() && it->first <= last; ++it) it->second = it->first == id;
}

void TileChoiceGrid::Click(int32_t id) {
  if (!Exists(id)) return;
  for (int32_t fixed : m_spec.fixedDown)
    if (id == fixed) {
      m_down[id] = true;
      return;
    }
  for (int i = 0; i < m_spec.columnsRead; ++i) {
    const int32_t first = TileGridButtonId(i, 0), last = TileGridButtonId(i, 15);
    if (id >= first && id <= last) CheckOnlyInRange(first, last, id);
  }
  // One button down at most per column: the lowest row wins.
  for (int i = 0; i < m_spec.columnsRead; ++i) {
    const int32_t first = TileGridButtonId(i, 0), last = TileGridButtonId(i, 15);
    for (auto it = m_down.lower_bound(first); it != m_down.end() && it->first <= last; ++it)
      if (it->second) {
        CheckOnlyInRange(first, last, it->first);
        break;
      }
  }
}

int32_t TileChoiceGrid::Word() const {
  uint32_t word = 0;
  for (int i = 0; i < m_spec.columnsRead; ++i)
    for (int j = 0; j < 16; ++j)
      if (IsDown(TileGridButtonId(i, j))) {
        word |= uint32_t(j) << (4 * i);
        break;
      }
  return int32_t(word);
}
