#include "ui/controls/KwPropListRules.h"

#include "foundation/KwProfile.h"
#include "model/db/VltFieldType.h"
#include "platform/gfx/DC.h"

#include <algorithm>

int KwTextAlign::FlipAlign(unsigned code) {
  switch (code) {
    case 0: return 10;
    case 10: return 0;
    case 1: return 9;
    case 9: return 1;
    case 2: return 8;
    case 8: return 2;
    case 4: return 6;
    case 6: return 4;
    default: return static_cast<int>(code);
  }
}

int KwTextAlign::AlignFromText(KwStringView text) {
  static constexpr struct {
    const char16_t* name;
    int code;
  } kOrder[] = {{u"左上", 0},      {u"中上", 1},      {u"右上", 2},   {u"左中", 4},      {u"中中", 5},
                {u"右中", 6},      {u"左下", 8},      {u"中下", 9},   {u"右下", 10},     {u"特殊整列1", 16},
                {u"特殊整列2", 20}, {u"非表示", 15},    {u"特殊整列4", 32}, {u"特殊整列5", 64}};
  if (text.empty()) return kHidden;
  for (const auto& entry : kOrder)
    if (text.find(entry.name) != KwStringView::npos) return entry.code;
  return kHidden;
}

int KwTextAlign::CodeOfIndex(int index) {
  int32_t code = -1;
  KwString name;
  return index >= 0 && VltAlignFromIndex(index, code, name) ? code : -1;
}

int KwTextAlign::IndexOfCode(int code) {
  for (int i = 0; i < kMenuItems; ++i)
    if (CodeOfIndex(i) == code) return i;
  return -1;
}

SIZE KwAlignMenuItemSize(int textHeight, int averageCharWidth) { return SIZE{averageCharWidth * 12, textHeight * 3 / 2}; }

RECT KwAlignMenuBox(const RECT& item) {
  const int h = item.bottom - item.top;
  return RECT{item.left + 8, item.top + 4, item.left + 8 + 3 * (h - 8), item.bottom - 4};
}

POINT KwAlignMenuDot(const RECT& box, int index) {
  const int midX = box.left + (box.right - box.left) / 2;
  const int midY = box.top + (box.bottom - box.top) / 2;
  if (index < 0 || index >= 9) return POINT{midX, midY};  // hidden: the centre
  const int column = index % 3, row = index / 3;
  const int x = column == 0 ? box.left : column == 1 ? midX : box.right;
  const int y = row == 0 ? box.top : row == 1 ? midY : box.bottom;
  return POINT{x, y};
}

void KwDrawAlignMenuItem(gfx::DC& dc, const RECT& item, const KwAlignMenuItem& state) {
  KwDrawAlignMenuItemBox(dc, item, KwAlignMenuBox(item), state);
}

void KwDrawAlignMenuItemBox(gfx::DC& dc, const RECT& item, const RECT& box, const KwAlignMenuItem& state) {
  const int saved = dc.SaveDC();
  dc.SelectObject(gfx::Stock::NullPen());
  dc.SelectObject(gfx::Brush::Solid(RGB(249, 248, 247)));
  // Rectangle leaves the right and bottom edges out, so one more on each side fills the item.
  dc.Rectangle(item.left, item.top, item.right + 1, item.bottom + 1);
  if (state.selected) {
    dc.SelectObject(gfx::Brush::Solid(RGB(207, 206, 227)));
    dc.Rectangle(item.left + 1, item.top + 1, item.right, item.bottom);
  }
  dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, state.checked ? 2 : 1, state.selected ? RGB(0, 0, 255) : RGB(0, 0, 128)));
  dc.SelectObject(gfx::Stock::NullBrush());
  dc.Rectangle(box.left, box.top, box.right, box.bottom);
  const POINT dot = KwAlignMenuDot(box, state.index);
  const COLORREF dotColor = state.index == 9 ? RGB(128, 128, 128) : state.selected ? RGB(255, 128, 128) : RGB(255, 0, 0);
  dc.SelectObject(gfx::Stock::NullPen());
  dc.SelectObject(gfx::Brush::Solid(dotColor));
  const int r = state.checked ? 4 : 3;
  dc.Ellipse(dot.x - r, dot.y - r, dot.x + r + 1, dot.y + r + 1);
  RECT text{box.right + 4, item.top, item.right, item.bottom};
  dc.SetBkMode(gfx::TRANSPARENT);
  dc.SelectObject(gfx::Stock::DefaultGuiFont());
  dc.SetTextColor(state.selected ? RGB(0, 0, 255) : RGB(0, 0, 0));
  int32_t code = 0;
  KwString name;
  VltAlignFromIndex(state.index, code, name);
  dc.DrawText(name, text, gfx::DT_SINGLELINE | gfx::DT_VCENTER);
  dc.RestoreDC(saved);
}

const std::array<COLORREF, 20>& KwDefaultPaletteColors() {
  static constexpr std::array<COLORREF, 20> kColors{
      RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),
      RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
      RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),
      RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  return kColors;
}

int KwPropColorColumns() { return std::clamp(KwGetProfileInt(u"SystemEnvMgr", u"ColorCustomNum", 10), 10, 40); }
