#pragma once
// The bitmap icons of the standard icon set, drawn as 16 x 16 character grids: each
// character names a colour of kBitmapIconColors, '.' is the see-through key colour. The
// generator turns them into 8-bit DIBs after the vector icons of StandardIcons.vltpex.
#include <cstdint>

struct BitmapIconColor {
  char key;
  uint8_t r, g, b;
};

// '.' is the key colour (magenta, never used by a picture itself).
inline constexpr BitmapIconColor kBitmapIconColors[] = {
    {'.', 255, 0, 255}, {'k', 0, 0, 0},     {'w', 255, 255, 255}, {'r', 220, 0, 0},  {'R', 128, 0, 0},
    {'b', 0, 64, 224},  {'B', 0, 0, 128},   {'g', 0, 160, 0},     {'G', 0, 96, 0},   {'y', 255, 220, 0},
    {'o', 255, 128, 0}, {'n', 128, 64, 0},  {'s', 192, 192, 192}, {'c', 0, 192, 255}};

struct BitmapIconSource {
  int32_t code;
  const char16_t* caption;
  double spotX, spotY;  // the anchor, pixels from the top-left corner
  const char* rows[16];
};

inline constexpr BitmapIconSource kBitmapIcons[] = {
    {30, u"赤ピン", 8, 16,
     {"......kkkk......", "....kkrrrrkk....", "...krrrrrrrrk...", "..krrrwwrrrrrk..", "..krrwwwrrrrrk..",
      ".krrrwwrrrrrrrk.", ".krrrrrrrrrrrrk.", ".kRrrrrrrrrrrRk.", "..kRrrrrrrrrRk..", "..kRRrrrrrrRRk..",
      "...kRRrrrrRRk...", "....kRRrrRRk....", ".....kRrrRk.....", "......kRRk......", ".......kk.......",
      ".......kk......."}},
    {31, u"青ピン", 8, 16,
     {"......kkkk......", "....kkbbbbkk....", "...kbbbbbbbbk...", "..kbbbwwbbbbbk..", "..kbbwwwbbbbbk..",
      ".kbbbwwbbbbbbbk.", ".kbbbbbbbbbbbbk.", ".kBbbbbbbbbbbBk.", "..kBbbbbbbbbBk..", "..kBBbbbbbbBBk..",
      "...kBBbbbbBBk...", "....kBBbbBBk....", ".....kBbbBk.....", "......kBBk......", ".......kk.......",
      ".......kk......."}},
    {32, u"赤旗", 3, 15,
     {"..kk............", "..kkrrrrrr......", "..kkrrrrrrrrrr..", "..kkrrrrrrrrrrr.", "..kkrrrrrrrrrr..",
      "..kkrrrrrrrrr...", "..kkRRrrrrr.....", "..kk..RRR.......", "..kk............", "..kk............",
      "..kk............", "..kk............", "..kk............", "..kk............", ".kkkk...........",
      "kkkkkk.........."}},
    {33, u"木", 8, 15,
     {"......gggg......", "....gggggggg....", "...ggGggggggg...", "..gggggggGgggg..", "..ggGgggggggggg.",
      ".gggggggGgggggg.", ".ggggGggggggGgg.", ".gggggggggggggg.", "..ggggGgggggGg..", "...gggggggggg...",
      ".....ggggggg....", ".......nn.......", ".......nn.......", ".......nn.......", "......nnnn......",
      "................"}},
    {34, u"建物", 8, 15,
     {"................", ".......kk.......", "......knnk......", ".....knnnnk.....", "....knnnnnnk....",
      "...knnnnnnnnk...", "..knnnnnnnnnnk..", ".kkkkkkkkkkkkkk.", "..kwwwwwwwwwwk..", "..kwcckwwkcckk..",
      "..kwcckwwkcckk..", "..kwwwkwwkwwwk..", "..kwwwknnkwwwk..", "..kwwwknnkwwwk..", "..kkkkkkkkkkkk..",
      "................"}},
    {35, u"注意", 8, 8,
     {".......kk.......", "......kyyk......", "......kyyk......", ".....kyyyyk.....", ".....kykkyk.....",
      "....kyykkyyk....", "....kyykkyyk....", "...kyyykkyyyk...", "...kyyykkyyyk...", "..kyyyykkyyyyk..",
      "..kyyyyyyyyyyk..", ".kyyyyykkyyyyyk.", ".kyyyyykkyyyyyk.", "kyyyyyyyyyyyyyyk", "kkkkkkkkkkkkkkkk",
      "................"}},
};
