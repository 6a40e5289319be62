#include "model/db/VltFieldType.h"

#include <iterator>

namespace {

struct TypeRow {
  int32_t code;
  const char16_t* name;
  const char16_t* xmlName;
  int32_t storage;
};

// Searched in this order.
constexpr TypeRow kTypes[] = {
    {0, u"文字型", u"String", 0},
    {1, u"整数型", u"Integer", 1},
    {2, u"整数型(先行ゼロ）", u"IntegerZeroForward", 1},
    {3, u"長整数型", u"Integer64", 3},
    {4, u"実数型", u"Real", 4},
    {5, u"BOOL型", u"BOOL", 5},
    {6, u"度分秒型", u"Degree", 4},
    {11, u"フォント型", u"FontFace", 11},
    {12, u"カラー型", u"Color", 12},
    {13, u"文字サイズ型", u"TextSize", 13},
    {14, u"マスク型", u"Mask", 5},
    {15, u"文字整列型", u"TextAlign", 15},
    {16, u"回転角度型", u"Rotation", 16},
    {17, u"サークル表示型", u"Circle", 17},
    {18, u"アーク矢印型", u"ArcArrow", 18},
    {23, u"日付時刻型", u"DateTime", 4},
    {22, u"文字ボックス型", u"TextBox", 22},
    {24, u"縮尺表示制御", u"ScaleCtrl", 24},
    {25, u"注記属性", u"TextAttrib", 25},
    {26, u"チャート型", u"Chart", 26},
    {27, u"注記属性B", u"TextAttrib-B", 27},
    {30, u"BLOB型", u"BLOB", 30},
    {8, u"DECIMAL型", u"Decimal", 8},
    {9, u"数値型", u"Numeric", 0},
    {10, u"アルファ型", u"Alpha", 4},
    {31, u"データベース型", u"DbInDb", 31},
    {32, u"列挙型", u"Enum", 1},
};

const TypeRow* FindType(int32_t code) {
  for (const TypeRow& row : kTypes) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

struct AlignRow {
  int32_t code;
  const char16_t* name;
};
// Rows 0..9 are the list positions.
constexpr AlignRow kAligns[] = {
    {0, u"左上"},       {1, u"中上"},       {2, u"右上"},       {4, u"左中"},  {5, u"中中"},
    {6, u"右中"},       {8, u"左下"},       {9, u"中下"},       {10, u"右下"}, {15, u"非表示"},
    {16, u"特殊整列1"}, {20, u"特殊整列2"}, {32, u"特殊整列4"},
};

}  // namespace

int32_t VltFieldTypeStorage(int32_t type) {
  const TypeRow* row = FindType(type);
  return row ? row->storage : 0;
}

KwStringView VltFieldTypeName(int32_t type) {
  const TypeRow* row = FindType(type);
  return row ? KwStringView(row->name) : KwStringView();
}

KwStringView VltFieldTypeXmlName(int32_t type) {
  const TypeRow* row = FindType(type);
  return row ? KwStringView(row->xmlName) : KwStringView();
}

int32_t VltFieldTypeFromXmlName(KwStringView name) {
  for (const TypeRow& row : kTypes) {
    if (name == row.xmlName) return row.code;
  }
  return -1;
}

int32_t VltKindCellSize(int32_t kind) {
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 9:
    case 12:
    case 15:
    case 19:
    case 20:
    case 30:
    case 31:
    case 32:
      return 4;
    case 3:
    case 4:
    case 6:
    case 7:
    case 16:
    case 21:
    case 23:
      return 8;
    case 5:
    case 14:
      return 1;
    case 8:
      return 16;
    case 11:
      return 108;
    case 13:
      return 40;
    case 17:
      return 1540;
    case 18:
      return 140;
    case 22:
    case 26:
      return 104;
    case 24:
      return 12;
    case 25:
      return 316;
    case 27:
      return 0;
    default:
      return 16;
  }
}

int VltFieldTypeCount() { return static_cast<int>(std::size(kTypes)); }

int32_t VltFieldTypeAt(int row) { return row >= 0 && row < VltFieldTypeCount() ? kTypes[row].code : -1; }

KwStringView VltAlignName(int32_t code) {
  for (const AlignRow& row : kAligns) {
    if (row.code == code) return row.name;
  }
  return kAligns[0].name;
}

int VltAlignFromIndex(int position, int32_t& code, KwString& name) {
  if (position < 0 || position > 9) return 0;
  code = kAligns[position].code;
  name = kAligns[position].name;
  return 1;
}
