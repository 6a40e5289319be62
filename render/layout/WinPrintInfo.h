#pragma once
// The complete setting of one print to a printer or an image: the printer, the scale and area,
// output to a file or the clipboard ("@Clipboard@"), the saved print view, the frame and its
// template files, overprint lengths, the footer line and the extended frame. Stored as a block
// (an 804-byte head and sections) and as XML (without the extended frame).
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "foundation/VltBlockData.h"
#include "platform/KwString.h"
#include "render/layout/PrintFrameEx.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/PrinterInfo.h"

class VltBaseParser;
class KwXmlWrite;

class WinPrintInfo : public VltBlockData {
 public:
  static constexpr int32_t kHeadSize = 804;

  WinPrintInfo();
  WinPrintInfo(const WinPrintInfo& other);
  WinPrintInfo& operator=(const WinPrintInfo& other) {
    Copy(other);
    return *this;
  }
  ~WinPrintInfo() override;

  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  int ReadXml(VltBaseParser& parser, const COXParserElement* element);
  // Style elements (pens, text fonts) need the model's writer; another writer leaves them out.
  void WriteXml(KwXmlWrite& writer, int32_t depth) const;
  // Every field, then the printer kind reconciled.
  void Copy(const WinPrintInfo& other);
  // Printer kind 2 and BitmapPrinter agree afterwards; a valid device makes kind 1.
  void SyncPrinterKind();

  PrinterInfo Printer;
  double ScaleDenomi = 2500;
  double SizeX = 800, SizeY = 600;
  int32_t CenterMode = 1, StrictClip = 0, ImageOut = 0, ImageMode = 0, FileOut = 0, BitmapPrinter = 0;
  KwString PathName;
  int32_t ReadyView = 0;
  _ROTRECT PrintViewRect{};
  int32_t MenuCenterMode = 0, NextMenu = 0;
  _ROTRECT LocalRect{};
  int32_t LockScale = 0, LockSize = 0, PrinterSizeX = 0, PrinterSizeY = 0, PrinterReso = 0;
  double DataPrintSizeX = 0, DataPrintSizeY = 0;
  int32_t FrameMode = 0;
  PrintFrameInfo Frame;
  KwString FileName, TempMgrFileName, TempDbFileName;
  int32_t TempDbRec = 0;
  int32_t OverPrint = 0;
  float ArcOverPrintLen = 0, PolOverPrintLen = 0, SymOverPrintLen = 0, TextOverPrintLen = 0, BkPicOverPrintLen = 0,
        BkImageOverPrintLen = 0;
  int32_t Title = 0, Date = 0, Time = 0, Scale = 0, Comment = 0, Conditional = 0;
  double pt = 9.0;
  KwString sz;
  int32_t FtScaleBar = 0, FtCompassBar = 0, PrintFrame = 0, QRCode = 0;
  float PrintFramePenWidth = 0.25f;
  uint32_t PrintFrameColor = 0;
  int32_t FrameEx = 0;
  PrintFrameEx FrameExtended;
  int32_t WorldFile = 0;
};
