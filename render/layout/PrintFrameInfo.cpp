#include "render/layout/PrintFrameInfo.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltBlockHead.h"
#include "model/base/VltKeptObject.h"
#include "render/layout/picture/VltPicture.h"
#include "model/base/VltPrintFrameSlot.h"
#include "model/base/VltSection.h"
#include "model/base/VltXmlWrite.h"
#include "model/render/RenderParamsRecords.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "render/layout/VltPrintInfo.h"
#include "render/layout/print/PrintLayoutPainting.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

constexpr size_t kFontExSize = 40;
constexpr size_t kLogFontSize = 92;

void PutFont(VltBlockHead& head, size_t at, const LOGFONTW& font) {
  KwBinaryWriter w;
  font.Write(w);
  std::memcpy(head.Data() + at, w.Buffer().data(), std::min(kLogFontSize, w.Buffer().size()));
}

LOGFONTW GetFont(VltBlockHead& head, size_t at) {
  LOGFONTW font;
  KwBinaryReader r(std::span<const uint8_t>(head.Data() + at, kLogFontSize));
  font.Read(r);
  return font;
}

void PutFontEx(VltBlockHead& head, size_t at, const FontExtension& e) {
  head.PutI32(at, e.Size);
  head.PutI32(at + 4, e.FontFlag);
  std::memcpy(head.Data() + at + 8, e.Unused.data(), 8);
  head.PutF64(at + 16, e.FontHeight);
  head.PutF64(at + 24, e.FontWidth);
  head.PutF64(at + 32, e.FontPitch);
}

FontExtension GetFontEx(VltBlockHead& head, size_t at) {
  FontExtension e;
  e.Size = head.I32(at);
  e.FontFlag = head.I32(at + 4);
  std::memcpy(e.Unused.data(), head.Data() + at + 8, 8);
  e.FontHeight = head.F64(at + 16);
  e.FontWidth = head.F64(at + 24);
  e.FontPitch = head.F64(at + 32);
  return e;
}

FontExtension DefaultTextSize() {
  FontExtension e;
  e.Size = FontExtension::kInUse;
  e.FontHeight = 3.0;
  e.FontWidth = 1.5;
  e.FontPitch = 0.0;
  return e;
}

void PutRect(VltBlockHead& head, size_t at, const _FRECT& r) {
  head.PutF64(at, r.minx);
  head.PutF64(at + 8, r.miny);
  head.PutF64(at + 16, r.maxx);
  head.PutF64(at + 24, r.maxy);
}

_FRECT GetRect(VltBlockHead& head, size_t at) { return _FRECT{head.F64(at), head.F64(at + 8), head.F64(at + 16), head.F64(at + 24)}; }

// A section's offset from the file: inside the file, else not usable.
bool SectionInFile(CFile& file, int64_t start, const _FILEPTR_S& entry) {
  const int64_t at = start + entry.offset;
  return entry.offset > 0 && at >= 0 && uint64_t(at) <= file.GetLength();
}

ArcPen FramePen(float width) {
  ArcPen pen;
  pen.Width = width;
  return pen;
}

}  // namespace

LOGFONTW PrintDefaultGuiFont() { return VltStockGuiLogFont(); }

LOGFONTW PrintAnsiVarFont() {
  LOGFONTW font;
  font.lfHeight = -11;  // 8 pt at 96 dpi
  font.lfWeight = 400;
  font.lfCharSet = 0;
  font.SetFaceName(u"MS Sans Serif");
  return font;
}

// ---- one text ------------------------------------------------------------------------------------

PrintFrameText::PrintFrameText() : Font(PrintDefaultGuiFont()), Size(DefaultTextSize()) {}

int PrintFrameText::WriteBlock(CFile& file) {
  VltBlockHead head(kHeadSize);
  VltWriteBlockWithParts(file, head, [&](int64_t start) {
    _FILEPTR_S entry;
    WriteSectionStringV6(file, entry, Text, start, 0);
    head.PutEntry(156, entry);
    if (Extra[2] > 0) {
      _FILEPTR_S extra;
      extra.size = 8;
      extra.count = 3;
      extra.offset = int64_t(file.GetPosition()) - start;
      KwBinaryWriter w;
      for (double v : Extra) w.WriteF64(v);
      file.Write(w.Buffer().data(), uint32_t(w.Buffer().size()));
      head.PutEntry(172, extra);
    }
    head.PutU8(16, uint8_t(Disp));
    head.PutI32(20, int32_t(Color));
    PutFontEx(head, 24, Size);
    PutFont(head, 64, Font);
  });
  return 1;
}

int PrintFrameText::ReadBlock(CFile& file, int64_t) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSize);
  if (!head.Read(file, kHeadSize)) return 0;
  Disp = head.U8(16);
  Color = COLORREF(head.I32(20));
  Size = GetFontEx(head, 24);
  Font = GetFont(head, 64);
  Text.clear();
  ReadSectionStringV6Key7(file, head.Entry(156), Text, start, 0);
  const _FILEPTR_S extra = head.Entry(172);
  if (extra.count == 3 && SectionInFile(file, start, extra)) {
    file.Seek(start + extra.offset, CFile::begin);
    uint8_t bytes[24];
    if (VltReadExact(file, bytes, sizeof bytes)) {
      KwBinaryReader r(std::span<const uint8_t>(bytes, sizeof bytes));
      Extra = {r.F64(), r.F64(), 1.0};
    }
  }
  return 1;
}

// ---- the frame -------------------------------------------------------------------------------------

PrintFrameInfo::PrintFrameInfo() : FrameInPen(FramePen(0.25f)), FrameOutPen(FramePen(0.5f)), CoordFont(PrintAnsiVarFont()) {}

void PrintFrameInfo::Copy(const PrintFrameInfo& other) {
  Title = other.Title;
  Texts = other.Texts;
  FrameInFlag = other.FrameInFlag;
  ArcPen::Copy(&FrameInPen, &other.FrameInPen);
  FrameInSpace = other.FrameInSpace;
  FrameOutFlag = other.FrameOutFlag;
  ArcPen::Copy(&FrameOutPen, &other.FrameOutPen);
  FrameOutSpace = other.FrameOutSpace;
  CoordFlag = other.CoordFlag;
  CoordSpace = other.CoordSpace;
  CoordFont = other.CoordFont;
  Mantissa = other.Mantissa;
  CoordColor = other.CoordColor;
  Km = other.Km;
  F3 = other.F3;
}

int PrintFrameInfo::WriteBlock(CFile& file) {
  VltBlockHead head(kHeadSize);
  VltWriteBlockWithParts(file, head, [&](int64_t start) {
    _FILEPTR_S entry;
    WriteSectionStringV6(file, entry, Title, start, 0);
    head.PutEntry(260, entry);
    _FILEPTR_S texts;
    texts.offset = int64_t(file.GetPosition()) - start;
    texts.count = kTextCount;
    for (PrintFrameText& text : Texts) text.WriteBlock(file);
    texts.size = int32_t(int64_t(file.GetPosition()) - start - texts.offset);
    head.PutEntry(276, texts);
    _FILEPTR_S pens;
    pens.offset = int64_t(file.GetPosition()) - start;
    pens.count = 2;
    WriteArcPen(file, FrameInPen);
    WriteArcPen(file, FrameOutPen);
    pens.size = int32_t(int64_t(file.GetPosition()) - start - pens.offset);
    head.PutEntry(292, pens);
    head.PutU8(16, uint8_t(FrameInFlag));
    head.PutU8(17, uint8_t(FrameOutFlag));
    head.PutU8(18, uint8_t(CoordFlag));
    PutRect(head, 20, FrameInSpace);
    PutRect(head, 52, FrameOutSpace);
    head.PutF64(84, CoordSpace);
    PutFont(head, 92, CoordFont);
    head.PutI32(184, Mantissa);
    head.PutI32(188, int32_t(CoordColor));
    head.PutU8(192, uint8_t(Km));
    head.PutU8(193, uint8_t(F3));
  });
  return 1;
}

int PrintFrameInfo::ReadBlock(CFile& file, int64_t length) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSize);
  if (!head.Read(file, std::max<int64_t>(length, kHeadSize))) return 0;
  FrameInFlag = head.U8(16);
  FrameOutFlag = head.U8(17);
  CoordFlag = head.U8(18);
  FrameInSpace = GetRect(head, 20);
  FrameOutSpace = GetRect(head, 52);
  CoordSpace = head.F64(84);
  CoordFont = GetFont(head, 92);
  Mantissa = head.I32(184);
  CoordColor = COLORREF(head.I32(188));
  Km = head.U8(192);
  F3 = head.U8(193);
  Title.clear();
  ReadSectionStringV6Key7(file, head.Entry(260), Title, start, 0);
  const _FILEPTR_S texts = head.Entry(276);
  if (texts.count > 0 && SectionInFile(file, start, texts)) {
    file.Seek(start + texts.offset, CFile::begin);
    // Texts lie one after the other; a text that fails keeps its values and the next one is
    // read from where that one stopped.
    for (int32_t i = 0; i < std::min(texts.count, kTextCount); ++i) Texts[size_t(i)].ReadBlock(file, 0);
  }
  const _FILEPTR_S pens = head.Entry(292);
  if (pens.count == 2 && SectionInFile(file, start, pens)) {
    file.Seek(start + pens.offset, CFile::begin);
    ArcPen in = FrameInPen, out = FrameOutPen;
    if (ReadArcPen(file, in) && ReadArcPen(file, out)) {
      FrameInPen = in;
      FrameOutPen = out;
    }
  }
  return 1;
}

void PrintFrameInfo::WriteXml(KwXmlWrite& w, int32_t d) const {
  auto* styles = dynamic_cast<VltXmlWrite*>(&w);
  w.PrintLine(d, u"<PrintFrameInfo>");
  w.PrintLine(d + 1, u"<Title>%s</Title>", XmlEscape(Title));
  w.PrintLine(d + 1, u"<FrameIn Flag=\"%d\" Space=\"%s\">", FrameInFlag, FormatRectText(FrameInSpace));
  if (styles) styles->WriteArcPen(d + 2, FrameInPen, 0);
  w.PrintLine(d + 1, u"</FrameIn>");
  w.PrintLine(d + 1, u"<FrameOut Flag=\"%d\" Space=\"%s\">", FrameOutFlag, FormatRectText(FrameOutSpace));
  if (styles) styles->WriteArcPen(d + 2, FrameOutPen, 0);
  w.PrintLine(d + 1, u"</FrameOut>");
  w.PrintLine(d + 1, u"<Coord Flag=\"%d\" Space=\"%s\" Mantissa=\"%d\" Km=\"%d\" F3=\"%d\" >", CoordFlag,
              FormatXmlDouble(CoordSpace), Mantissa, Km, F3);
  w.WriteFont(d + 2, CoordFont, CoordColor);
  w.PrintLine(d + 1, u"</Coord>");
  for (int i = 0; i < kTextCount; ++i) {
    const PrintFrameText& t = Texts[size_t(i)];
    w.PrintLine(d + 1, u"<FrameText Index=\"%d\" Disp=\"%d\" Text=\"%s\">", i + 1, t.Disp, XmlEscapeAttr(t.Text));
    if (styles) styles->WriteFontEx(d + 2, t.Font, t.Color, t.Size);
    w.PrintLine(d + 1, u"</FrameText>");
  }
  w.PrintLine(d, u"</PrintFrameInfo>");
}

int PrintFrameInfo::ReadXml(VltBaseParser& parser, const COXParserElement* element) {
  if (!element || element->GetName().empty()) return 0;
  const KwString& name = element->GetName();
  auto firstChild = [&](const char16_t* wanted) -> const COXParserElement* {
    const COXParserElement* found = nullptr;
    element->ForEachChildElement([&](const COXParserElement* c) {
      if (!found && c->GetName() == wanted) found = c;
    });
    return found;
  };
  if (name == u"[Root]" || name == u"PrintFrameInfo") {
    element->ForEachChildElement([&](const COXParserElement* child) { ReadXml(parser, child); });
  } else if (name == u"Title") {
    Title = KwXmlGetText(element);
  } else if (name == u"FrameIn" || name == u"FrameOut") {
    const bool in = name == u"FrameIn";
    element->ForEachAttribute([&](const KwString& attr, const COXAttribute* a) {
      if (attr == u"Flag") (in ? FrameInFlag : FrameOutFlag) = KwXmlGetAttrInt(a);
      else if (attr == u"Space") (in ? FrameInSpace : FrameOutSpace) = KwXmlGetAttrRect(a);
    });
    if (const COXParserElement* pen = firstChild(u"ArcPen")) parser.ReadArcPen(pen, in ? FrameInPen : FrameOutPen);
  } else if (name == u"Coord") {
    element->ForEachAttribute([&](const KwString& attr, const COXAttribute* a) {
      if (attr == u"Flag") CoordFlag = KwXmlGetAttrInt(a);
      else if (attr == u"Space") CoordSpace = KwXmlGetAttrDouble(a);
      else if (attr == u"Mantissa") Mantissa = KwXmlGetAttrInt(a);
      else if (attr == u"Km") Km = KwXmlGetAttrInt(a);
      else if (attr == u"F3") F3 = KwXmlGetAttrInt(a);
    });
    if (const COXParserElement* font = firstChild(u"Font")) KwXmlGetFont(font, CoordFont, CoordColor);
  } else if (name == u"FrameText") {
    int32_t index = 0;  // the last Index given counts
    element->ForEachAttribute([&](const KwString& attr, const COXAttribute* a) {
      if (attr == u"Index") index = KwXmlGetAttrInt(a);
    });
    if (index < 1 || index > kTextCount) return 1;
    PrintFrameText& t = Texts[size_t(index - 1)];
    element->ForEachAttribute([&](const KwString& attr, const COXAttribute* a) {
      if (attr == u"Disp") t.Disp = KwXmlGetAttrInt(a);
      else if (attr == u"Text") t.Text = KwXmlGetAttr(a);
    });
    if (const COXParserElement* font = firstChild(u"FontEx")) VltBaseParser::ReadFontEx(font, t.Font, t.Color, t.Size);
  }
  return 1;
}

// ---- a frame setting of its own ----------------------------------------------------------------------

PrintFrame::PrintFrame() {
  Info.CoordFont = PrintAnsiVarFont();
  for (PrintFrameText& t : Info.Texts) {
    t.Font = PrintDefaultGuiFont();
    t.Size = DefaultTextSize();
  }
}

bool PrintFrame::LoadBlockFile(const KwString& path) {
  // Frame settings come from local files: an address is never fetched from here.
  const int scheme = KwUrlScheme(path.c_str());
  if (scheme == 2 || scheme == 3) {
    KwSetLastError(2, u"print frame files are read from local files only: " + path);
    return false;
  }
  std::unique_ptr<CFile> file = KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) return false;
  const uint64_t position = file->GetPosition();
  if (ReadBlock(*file, int64_t(file->GetLength())) != 0) return true;
  file->Seek(int64_t(position), CFile::begin);
  return ReadLegacyFile(*file) != 0;
}


void PrintLayoutStartup(Runtime& runtime) {
  runtime.Get<VltPrintFrameMaker>().Set([]() -> std::unique_ptr<VltBlockData> { return std::make_unique<PrintFrameInfo>(); });
  VltRegisterHandoff(u"VltPrintInfo", &VltPrintInfo::CreateObject);
  PictureStartup(runtime);
  InstallPrintLayoutPainting(runtime);
}
