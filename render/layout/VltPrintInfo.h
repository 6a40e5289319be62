#pragma once
// A project's print setting as a model object: a name, an id ("PrintInfo-<id>" when made), an
// owner and a modified flag, the three print setting blocks (printer, image, further) and which
// of them is current. Projects keep a folder of these; a saved view may carry one.
#include <cstdint>
#include <vector>

#include "model/base/AuxPrintInfo.h"
#include "model/base/ImagePrintInfo.h"
#include "model/project/VltProjectItems.h"
#include "render/layout/WinPrintInfo.h"

class VltPrintInfo : public VltPrintInfoItem {
 public:
  enum : int32_t { kWinPrint = 1, kImagePrint = 2, kAuxPrint = 3 };
  static constexpr int32_t kHeadSize = 420;

  VltPrintInfo();
  ~VltPrintInfo() override;
  static std::unique_ptr<VltBase> CreateObject();

  void SetModified(int32_t flag) override;
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  int32_t ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  void Copy(const VltPrintInfo& other);
  // Every live print setting object; the count.
  static int32_t ListAll(std::vector<VltPrintInfo*>& out);
  // The object whose printer block this is (null when none).
  static VltPrintInfo* FromWinPrintInfo(const WinPrintInfo* block);
  // The current block's print rectangle (null for no current block).
  const _ROTRECT* GetCurrentQRect() const;
  // The current block's paper size; 0 (outputs untouched) without a current block.
  int GetCurrentPaperSize(double& width, double& height) const;
  void SetLegacyDevMode(std::span<const uint8_t> data) { Win.Printer.SetDevModeFromAnsi(data); }
  void SetLegacyDevNames(std::span<const uint8_t> data) { Win.Printer.SetDevNamesFromAnsi(data); }

  int32_t PrintView = 0;
  int32_t CurType = 0;
  WinPrintInfo Win;
  ImagePrintInfo Image;
  AuxPrintInfo Aux;
};
