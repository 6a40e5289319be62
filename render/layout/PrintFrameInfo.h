#pragma once
// The frame round a printed map: an inner and an outer line with their margins, coordinate
// numbers at the corners and up to twelve short texts placed round the frame (with the
// placeholders the frame drawing expands). Each record keeps a binary block form and an XML
// form; PrintFrame adds loading a frame setting from a file of its own.
#include <array>
#include <cstdint>

#include "foundation/KwTypes.h"
#include "foundation/VltBlockData.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/LayerDisp.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class COXParserElement;
class VltBaseParser;
class VltMgr;
namespace gfx {
class DC;
}
class KwXmlWrite;
class Runtime;

// The stock fonts the frame's texts and numbers start with, as fixed fonts of the resolver.
LOGFONTW PrintDefaultGuiFont();  // "MS UI Gothic", 9 pt
LOGFONTW PrintAnsiVarFont();     // "MS Sans Serif", 8 pt

class PrintFrameText : public VltBlockData {
 public:
  static constexpr int32_t kHeadSize = 220;

  PrintFrameText();
  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  void Copy(const PrintFrameText& other) { *this = other; }

  int32_t Disp = 0;
  LOGFONTW Font;
  COLORREF Color = 0;
  FontExtension Size;
  KwString Text;
  // The optional extra record: present when the third value is above 0.
  std::array<double, 3> Extra{0, 0, 0};
};

class PrintFrameInfo : public VltBlockData {
 public:
  static constexpr int32_t kHeadSize = 388;
  static constexpr int32_t kTextCount = 12;

  PrintFrameInfo();
  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  // 1 for a named element.
  int ReadXml(VltBaseParser& parser, const COXParserElement* element);
  // Style elements (pens, text fonts) need the model's writer; another writer leaves them out.
  void WriteXml(KwXmlWrite& writer, int32_t depth) const;
  void Copy(const PrintFrameInfo& other);
  // The older fixed frame records (5176 bytes; the oldest, 5128 bytes, upgraded first) and the
  // frame record of the older binary print block (5136 bytes); false when the bytes are too few.
  bool ApplyLegacyRecord(const uint8_t* record, size_t size);
  bool ApplyLegacyPrintBlockFrame(const uint8_t* record, size_t size);

  KwString Title;
  std::array<PrintFrameText, kTextCount> Texts;
  int32_t FrameInFlag = 1;
  ArcPen FrameInPen;
  _FRECT FrameInSpace{10, 10, 10, 10};
  int32_t FrameOutFlag = 1;
  ArcPen FrameOutPen;
  _FRECT FrameOutSpace{20, 20, 20, 20};
  int32_t CoordFlag = 1;
  double CoordSpace = 3.0;
  LOGFONTW CoordFont;
  int32_t Mantissa = 2;
  COLORREF CoordColor = 0;
  int32_t Km = 0;
  int32_t F3 = 0;
};

// A frame setting on its own: the frame info and the loading of frame files (the current block
// form, else the older frame records).
class PrintFrame : public VltBlockData {
 public:
  PrintFrame();
  int ReadBlock(CFile& file, int64_t length) override { return Info.ReadBlock(file, length); }
  int WriteBlock(CFile& file) override { return Info.WriteBlock(file); }
  // Local files only; an address is refused.
  bool LoadBlockFile(const KwString& path) override;
  void CopyInfo(const PrintFrame& other) { Info.Copy(other.Info); }
  // The older frame files; 0 when the file is not one.
  int ReadLegacyFile(CFile& file);

  // Draws the frame round a printed map: the inner line round `mapRect` (device pixels), the
  // outer line, the twelve texts with their placeholders expanded, and the corner
  // coordinates. `corners` are the printed area's corners in the document's current-layer
  // coordinates (lower-left, upper-left, upper-right, lower-right); `title` may be null.
  // Returns 1. Defined in render/layout/print/PrintFrameDraw.cpp.
  int Draw(gfx::DC& dc, const _FRECT& mapRect, int dpi, VltMgr* document, const _FPOINT corners[4],
           double scale, const char16_t* title) const;
  // One frame text at an anchor point (device pixels) with its size record; the colour is
  // the caller's (set on the context), `angle` counter-clockwise degrees, `anchor` a text
  // anchor code, `vertical` writes with the "@" face of the font.
  void DrawFrameText(gfx::DC& dc, int dpi, KwStringView text, int x, int y, const LOGFONTW& font,
                     const FontExtension& size, COLORREF color, double angle, int anchor, bool vertical) const;

  PrintFrameInfo Info;
};

// Makes the nested frame records of the model's print settings real frame infos.
void PrintLayoutStartup(Runtime& runtime);
