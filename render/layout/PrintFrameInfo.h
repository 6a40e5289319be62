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

  PrintFrameInfo Info;
};

// Makes the nested frame records of the model's print settings real frame infos.
void PrintLayoutStartup(Runtime& runtime);
