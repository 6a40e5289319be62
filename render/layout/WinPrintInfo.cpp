#include "render/layout/WinPrintInfo.h"

#include <cstring>

#include "model/base/VltBaseParser.h"
#include "model/base/VltBlockHead.h"
#include "model/base/VltPrintFrameSlot.h"
#include "model/base/VltSection.h"
#include "model/base/VltXmlWrite.h"
#include "platform/CFile.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

Double5 ToDouble5(const _ROTRECT& r) { return Double5{r.cx, r.cy, r.width, r.height, r.angle}; }
_ROTRECT FromDouble5(const Double5& d) { return _ROTRECT{d.v[0], d.v[1], d.v[2], d.v[3], d.v[4]}; }

// Reads a string section; an empty entry empties the text.
void ReadText(CFile& file, VltBlockHead& head, size_t at, KwString& out, int64_t start) {
  out.clear();
  ReadSectionStringV6Key7(file, head.Entry(at), out, start, 0);
}

}  // namespace

WinPrintInfo::WinPrintInfo() = default;
WinPrintInfo::WinPrintInfo(const WinPrintInfo& other) : WinPrintInfo() { Copy(other); }
WinPrintInfo::~WinPrintInfo() = default;

void WinPrintInfo::SyncPrinterKind() {
  if (Printer.Type == PrinterInfo::kBitmapPrinter) BitmapPrinter = 1;
  if (BitmapPrinter) Printer.Type = PrinterInfo::kBitmapPrinter;
  else if (Printer.IsValid()) Printer.Type = PrinterInfo::kDevicePrinter;
}

void WinPrintInfo::Copy(const WinPrintInfo& o) {
  if (this == &o) return;
  Printer.Copy(o.Printer);
  ScaleDenomi = o.ScaleDenomi, SizeX = o.SizeX, SizeY = o.SizeY;
  CenterMode = o.CenterMode, StrictClip = o.StrictClip, ImageOut = o.ImageOut, ImageMode = o.ImageMode;
  FileOut = o.FileOut, BitmapPrinter = o.BitmapPrinter, PathName = o.PathName, ReadyView = o.ReadyView;
  PrintViewRect = o.PrintViewRect, MenuCenterMode = o.MenuCenterMode, NextMenu = o.NextMenu, LocalRect = o.LocalRect;
  LockScale = o.LockScale, LockSize = o.LockSize, PrinterSizeX = o.PrinterSizeX, PrinterSizeY = o.PrinterSizeY;
  PrinterReso = o.PrinterReso, DataPrintSizeX = o.DataPrintSizeX, DataPrintSizeY = o.DataPrintSizeY;
  FrameMode = o.FrameMode;
  Frame.Copy(o.Frame);
  FileName = o.FileName, TempMgrFileName = o.TempMgrFileName, TempDbFileName = o.TempDbFileName;
  TempDbRec = o.TempDbRec, OverPrint = o.OverPrint;
  ArcOverPrintLen = o.ArcOverPrintLen, PolOverPrintLen = o.PolOverPrintLen, SymOverPrintLen = o.SymOverPrintLen;
  TextOverPrintLen = o.TextOverPrintLen, BkPicOverPrintLen = o.BkPicOverPrintLen;
  BkImageOverPrintLen = o.BkImageOverPrintLen;
  Title = o.Title, Date = o.Date, Time = o.Time, Scale = o.Scale, Comment = o.Comment, Conditional = o.Conditional;
  pt = o.pt, sz = o.sz, FtScaleBar = o.FtScaleBar, FtCompassBar = o.FtCompassBar, PrintFrame = o.PrintFrame;
  QRCode = o.QRCode, PrintFramePenWidth = o.PrintFramePenWidth, PrintFrameColor = o.PrintFrameColor;
  FrameEx = o.FrameEx, WorldFile = o.WorldFile;
  FrameExtended.Copy(o.FrameExtended);
  SyncPrinterKind();
}

int WinPrintInfo::WriteBlock(CFile& file) {
  VltBlockHead head(kHeadSize);
  VltWriteBlockWithParts(file, head, [&](int64_t start) {
    _FILEPTR_S entry;
    WriteSectionObjectV6(file, entry, &Printer, start, 0);
    head.PutEntry(292, entry);
    WriteSectionObjectV6(file, entry, &Frame, start, 0);
    head.PutEntry(308, entry);
    const std::pair<size_t, const KwString*> texts[] = {
        {228, &PathName}, {244, &FileName}, {260, &TempMgrFileName}, {276, &TempDbFileName}, {324, &sz}};
    for (const auto& [at, text] : texts) {
      WriteSectionStringV6(file, entry, *text, start, 0);
      head.PutEntry(at, entry);
    }
    WriteSectionObjectV6(file, entry, &FrameExtended, start, 0);
    head.PutEntry(340, entry);
    head.PutF64(16, ScaleDenomi);
    head.PutF64(24, SizeX);
    head.PutF64(32, SizeY);
    head.PutI32(40, ImageOut);
    head.PutI32(44, ImageMode);
    head.PutI32(48, CenterMode);
    head.PutI32(52, FileOut);
    head.PutI32(56, 0);  // the printer kind carries it
    head.PutI32(60, ReadyView);
    head.PutRotRect(64, PrintViewRect);
    head.PutI32(104, MenuCenterMode);
    head.PutI32(108, NextMenu);
    head.PutRotRect(112, LocalRect);
    const int32_t ints[] = {LockScale, LockSize, PrinterSizeX, PrinterSizeY, PrinterReso};
    for (size_t i = 0; i < 5; ++i) head.PutI32(152 + 4 * i, ints[i]);
    head.PutF64(172, DataPrintSizeX);
    head.PutF64(180, DataPrintSizeY);
    head.PutI32(188, FrameMode);
    head.PutI32(192, TempDbRec);
    const int32_t footer[] = {Title, Date, Time, Scale, Comment, Conditional};
    for (size_t i = 0; i < 6; ++i) head.PutI32(196 + 4 * i, footer[i]);
    head.PutF64(220, pt);
    head.PutI32(484, OverPrint);
    head.PutF32(488, ArcOverPrintLen);
    head.PutI32(492, FtScaleBar);
    head.PutF32(496, PolOverPrintLen);
    head.PutF32(500, TextOverPrintLen);
    head.PutF32(504, SymOverPrintLen);
    head.PutF32(508, BkPicOverPrintLen);
    head.PutI32(512, WorldFile);
    head.PutI32(516, StrictClip);
    head.PutI32(520, FtCompassBar);
    head.PutF32(524, BkImageOverPrintLen);
    head.PutI32(528, PrintFrame);
    head.PutF32(532, PrintFramePenWidth);
    head.PutI32(536, int32_t(PrintFrameColor));
    head.PutI32(540, QRCode);
    head.PutI32(544, FrameEx);
  });
  return 1;
}

int WinPrintInfo::ReadBlock(CFile& file, int64_t length) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSize);
  if (!head.Read(file, length)) return 0;
  ScaleDenomi = head.F64(16), SizeX = head.F64(24), SizeY = head.F64(32);
  ImageOut = head.I32(40), ImageMode = head.I32(44), CenterMode = head.I32(48), FileOut = head.I32(52);
  BitmapPrinter = head.I32(56), ReadyView = head.I32(60);
  PrintViewRect = head.RotRect(64);
  MenuCenterMode = head.I32(104), NextMenu = head.I32(108);
  LocalRect = head.RotRect(112);
  LockScale = head.I32(152), LockSize = head.I32(156), PrinterSizeX = head.I32(160), PrinterSizeY = head.I32(164);
  PrinterReso = head.I32(168);
  DataPrintSizeX = head.F64(172), DataPrintSizeY = head.F64(180);
  FrameMode = head.I32(188), TempDbRec = head.I32(192);
  Title = head.I32(196), Date = head.I32(200), Time = head.I32(204), Scale = head.I32(208), Comment = head.I32(212);
  Conditional = head.I32(216);
  pt = head.F64(220);
  OverPrint = head.I32(484), ArcOverPrintLen = head.F32(488), FtScaleBar = head.I32(492);
  PolOverPrintLen = head.F32(496), TextOverPrintLen = head.F32(500), SymOverPrintLen = head.F32(504);
  BkPicOverPrintLen = head.F32(508), WorldFile = head.I32(512), StrictClip = head.I32(516);
  FtCompassBar = head.I32(520), BkImageOverPrintLen = head.F32(524), PrintFrame = head.I32(528);
  PrintFramePenWidth = head.F32(532), PrintFrameColor = uint32_t(head.I32(536)), QRCode = head.I32(540);
  FrameEx = head.I32(544);
  ReadSectionObjectV6Key7(file, head.Entry(292), &Printer, start, 0);
  ReadSectionObjectV6Key7(file, head.Entry(308), &Frame, start, 0);
  ReadText(file, head, 228, PathName, start);
  ReadText(file, head, 244, FileName, start);
  ReadText(file, head, 260, TempMgrFileName, start);
  ReadText(file, head, 276, TempDbFileName, start);
  ReadText(file, head, 324, sz, start);
  ReadSectionObjectV6Key7(file, head.Entry(340), &FrameExtended, start, 0);
  SyncPrinterKind();
  return 1;
}

void WinPrintInfo::WriteXml(KwXmlWrite& w, int32_t d) const {
  w.PrintLine(d, u"<WinPrintInfo>");
  Printer.WriteXml(w, d + 1);
  w.PrintLine(d + 1,
              u"<PrintInfo ScaleDenomi=\"%s\" SizeX=\"%s\" SizeY=\"%s\" CenterMode=\"%d\" StrictClip=\"%d\" "
              u"ImageOut=\"%d\" ImageMode=\"%d\" FileOut=\"%d\" WorldFile=\"%d\" BitmapPrinter=\"%d\" PathName=\"%s\" />",
              FormatXmlDouble(ScaleDenomi), FormatXmlDouble(SizeX), FormatXmlDouble(SizeY), CenterMode, StrictClip,
              ImageOut, ImageMode, FileOut, WorldFile, BitmapPrinter, XmlEscapeAttr(PathName));
  w.PrintLine(d + 1, u"<PrintView ReadyView=\"%d\" QRect=\"%s\" />", ReadyView, Format5DoublesText(ToDouble5(PrintViewRect)));
  w.PrintLine(d + 1, u"<MenuInfo CenterMode=\"%d\" NextMenu=\"%d\" />", MenuCenterMode, NextMenu);
  w.PrintLine(d + 1,
              u"<FrameInfo FrameMode=\"%d\" FileName=\"%s\" TempMgrFileName=\"%s\" TempDbRec=\"%d\" OverPrint=\"%d\" "
              u"ArcOverPrintLen=\"%.2f\" PolOverPrintLen=\"%.2f\" TextOverPrintLen=\"%.2f\" SymOverPrintLen=\"%.2f\" "
              u"BkPicOverPrintLen=\"%.2f\" BkImageOverPrintLen=\"%.2f\" TempDbFileName=\"%s\" >",
              FrameMode, XmlEscapeAttr(FileName), XmlEscapeAttr(TempMgrFileName), TempDbRec, OverPrint,
              double(ArcOverPrintLen), double(PolOverPrintLen), double(TextOverPrintLen), double(SymOverPrintLen),
              double(BkPicOverPrintLen), double(BkImageOverPrintLen), XmlEscapeAttr(TempDbFileName));
  Frame.WriteXml(w, d + 2);
  w.PrintLine(d + 1, u"</FrameInfo>");
  w.PrintLine(d + 1,
              u"<LocalInfo QRect=\"%s\" LockScale=\"%d\" LockSize=\"%d\"  PrinterSizeX=\"%d\"  PrinterSizeY=\"%d\"  "
              u"PrinterReso=\"%d\" DataPrintSizeX=\"%s\" DataPrintSizeY=\"%s\" />",
              Format5DoublesText(ToDouble5(LocalRect)), LockScale, LockSize, PrinterSizeX, PrinterSizeY, PrinterReso,
              FormatXmlDouble(DataPrintSizeX), FormatXmlDouble(DataPrintSizeY));
  w.PrintLine(d + 1,
              u"<FooterInfo Title=\"%d\" Date=\"%d\" Time=\"%d\" Scale=\"%d\" Comment=\"%d\" Conditional=\"%d\" "
              u"FtScaleBar=\"%d\" FtCompassBar=\"%d\" PrintFrame=\"%d\" QRCode=\"%d\" FrameEx=\"%d\" "
              u"PrintFramePenWidth=\"%s\" PrintFrameColor=\"%s\" pt=\"%s\" sz=\"%s\" />",
              Title, Date, Time, Scale, Comment, Conditional, FtScaleBar, FtCompassBar, PrintFrame, QRCode, FrameEx,
              FormatXmlDouble(PrintFramePenWidth), FormatColorText(PrintFrameColor), FormatXmlDouble(pt), XmlEscapeAttr(sz));
  w.PrintLine(d, u"</WinPrintInfo>");
}

int WinPrintInfo::ReadXml(VltBaseParser& parser, const COXParserElement* element) {
  if (!element || element->GetName().empty()) return 0;
  const KwString& name = element->GetName();
  auto children = [&] { element->ForEachChildElement([&](const COXParserElement* c) { ReadXml(parser, c); }); };
  auto attrs = [&](auto f) { element->ForEachAttribute([&](const KwString& a, const COXAttribute* v) { f(a, v); }); };
  if (name == u"[Root]" || name == u"WinPrintInfo") {
    children();
  } else if (name == u"VltPrinterInfo") {
    Printer.ReadXml(element);
  } else if (name == u"PrintFrameInfo") {
    Frame.ReadXml(parser, element);
  } else if (name == u"PrintInfo") {
    attrs([&](const KwString& a, const COXAttribute* v) {
      if (a == u"ScaleDenomi") ScaleDenomi = KwXmlGetAttrDouble(v);
      else if (a == u"SizeX") SizeX = KwXmlGetAttrDouble(v);
      else if (a == u"SizeY") SizeY = KwXmlGetAttrDouble(v);
      else if (a == u"CenterMode") CenterMode = KwXmlGetAttrInt(v);
      else if (a == u"StrictClip") StrictClip = KwXmlGetAttrInt(v);
      else if (a == u"ImageOut") ImageOut = KwXmlGetAttrInt(v);
      else if (a == u"ImageMode") ImageMode = KwXmlGetAttrInt(v);
      else if (a == u"FileOut") FileOut = KwXmlGetAttrInt(v);
      else if (a == u"WorldFile") WorldFile = KwXmlGetAttrInt(v);
      else if (a == u"BitmapPrinter") BitmapPrinter = KwXmlGetAttrInt(v);
      else if (a == u"PathName") PathName = KwXmlGetAttr(v);
    });
  } else if (name == u"PrintView") {
    attrs([&](const KwString& a, const COXAttribute* v) {
      if (a == u"ReadyView") ReadyView = KwXmlGetAttrInt(v);
      else if (a == u"QRect") PrintViewRect = FromDouble5(KwXmlGetAttr5Doubles(v));
    });
  } else if (name == u"MenuInfo") {
    attrs([&](const KwString& a, const COXAttribute* v) {
      if (a == u"CenterMode") MenuCenterMode = KwXmlGetAttrInt(v);
      else if (a == u"NextMenu") NextMenu = KwXmlGetAttrInt(v);
    });
  } else if (name == u"FrameInfo") {
    attrs([&](const KwString& a, const COXAttribute* v) {
      if (a == u"FrameMode") FrameMode = KwXmlGetAttrInt(v);
      else if (a == u"TempDbRec") TempDbRec = KwXmlGetAttrInt(v);
      else if (a == u"OverPrint") OverPrint = KwXmlGetAttrInt(v);
      else if (a == u"TextOverPrint") {
        if (KwXmlGetAttrInt(v)) OverPrint |= 1;
      } else if (a == u"FileName") FileName = KwXmlGetAttr(v);
      else if (a == u"TempMgrFileName") TempMgrFileName = KwXmlGetAttr(v);
      else if (a == u"TempDbFileName") TempDbFileName = KwXmlGetAttr(v);
      else if (a == u"ArcOverPrintLen") ArcOverPrintLen = float(KwXmlGetAttrDouble(v));
      else if (a == u"PolOverPrintLen") PolOverPrintLen = float(KwXmlGetAttrDouble(v));
      else if (a == u"TextOverPrintLen") TextOverPrintLen = float(KwXmlGetAttrDouble(v));
      else if (a == u"SymOverPrintLen") SymOverPrintLen = float(KwXmlGetAttrDouble(v));
      else if (a == u"BkPicOverPrintLen") BkPicOverPrintLen = float(KwXmlGetAttrDouble(v));
      else if (a == u"BkImageOverPrintLen") BkImageOverPrintLen = float(KwXmlGetAttrDouble(v));
    });
    children();
  } else if (name == u"LocalInfo") {
    attrs([&](const KwString& a, const COXAttribute* v) {
      if (a == u"QRect") LocalRect = FromDouble5(KwXmlGetAttr5Doubles(v));
      else if (a == u"LockScale") LockScale = KwXmlGetAttrInt(v);
      else if (a == u"LockSize") LockSize = KwXmlGetAttrInt(v);
      else if (a == u"PrinterSizeX") PrinterSizeX = KwXmlGetAttrInt(v);
      else if (a == u"PrinterSizeY") PrinterSizeY = KwXmlGetAttrInt(v);
      else if (a == u"PrinterReso") PrinterReso = KwXmlGetAttrInt(v);
      else if (a == u"DataPrintSizeX") DataPrintSizeX = KwXmlGetAttrDouble(v);
      else if (a == u"DataPrintSizeY") DataPrintSizeY = KwXmlGetAttrDouble(v);
    });
  } else if (name == u"FooterInfo") {
    attrs([&](const KwString& a, const COXAttribute* v) {
      int32_t* ints[] = {&Title, &Date, &Time, &Scale, &Comment, &Conditional, &FtScaleBar, &FtCompassBar,
                         &PrintFrame, &QRCode, &FrameEx};
      const char16_t* names[] = {u"Title", u"Date", u"Time", u"Scale", u"Comment", u"Conditional", u"FtScaleBar",
                                 u"FtCompassBar", u"PrintFrame", u"QRCode", u"FrameEx"};
      for (size_t i = 0; i < 11; ++i)
        if (a == names[i]) *ints[i] = KwXmlGetAttrInt(v);
      if (a == u"pt") pt = KwXmlGetAttrDouble(v);
      else if (a == u"PrintFramePenWidth") PrintFramePenWidth = float(KwXmlGetAttrDouble(v));
      else if (a == u"sz") sz = KwXmlGetAttr(v);
      else if (a == u"PrintFrameColor") PrintFrameColor = KwXmlGetAttrColor(v);
    });
  }
  return 1;
}
