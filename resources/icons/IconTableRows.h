#pragma once
// The rows of the icon table "アイコン一覧" of the system project: one per icon of the
// standard icon set, by icon code. The table's display name (field 7) is the icon's caption
// in the set; the name (field 2) is the one drawings keep for an icon.
#include <cstdint>

struct IconTableRow {
  int32_t code;
  const char16_t* name;
  const char16_t* group;
};

// The fields of the table in order: 0 the code, 2 the name, 7 the display name.
inline constexpr const char16_t* kIconTableFields[] = {u"コード", u"種類", u"名前", u"分類",
                                                       u"予備1",  u"予備2", u"予備3", u"表示名"};

inline constexpr IconTableRow kIconTableRows[] = {
    {1, u"red_circle", u"丸"},         {2, u"blue_circle", u"丸"},       {3, u"green_circle", u"丸"},
    {4, u"yellow_circle", u"丸"},      {5, u"black_circle", u"丸"},      {6, u"white_circle", u"丸"},
    {7, u"red_square", u"四角"},       {8, u"blue_square", u"四角"},     {9, u"green_square", u"四角"},
    {10, u"red_triangle", u"三角"},    {11, u"blue_triangle", u"三角"},  {12, u"green_triangle", u"三角"},
    {13, u"red_diamond", u"菱形"},     {14, u"blue_diamond", u"菱形"},   {15, u"red_star", u"星"},
    {16, u"yellow_star", u"星"},       {17, u"cross", u"記号"},          {18, u"x_mark", u"記号"},
    {19, u"double_circle", u"記号"},   {20, u"flag", u"記号"},           {21, u"pin", u"記号"},
    {22, u"house", u"記号"},           {23, u"up_arrow", u"記号"},       {24, u"triangulation", u"測量"},
    {25, u"benchmark", u"測量"},       {26, u"red_cross", u"記号"},      {27, u"pentagon", u"多角形"},
    {28, u"hexagon", u"多角形"},       {29, u"ring", u"記号"},           {30, u"red_pin", u"画像"},
    {31, u"blue_pin", u"画像"},        {32, u"red_flag", u"画像"},       {33, u"tree", u"画像"},
    {34, u"building", u"画像"},        {35, u"caution", u"画像"},
};
