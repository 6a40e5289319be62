#pragma once
// The mouse tools' view of the application, answered by the document and the shell: the
// document's project and map views, status pane texts through the frame, the program's
// message boxes and popups, the screen's dpi and a steady clock. The beep is the window
// side's (a function it installs; silent without one).
#include <functional>

#include "app/tools/VltTrackServices.h"

class CTrHoundDoc;

class DocTrackServices : public VltTrackServices {
 public:
  explicit DocTrackServices(CTrHoundDoc& doc) : m_doc(doc) {}

  VltMgr* GetActiveProject() override;
  VltTrackView* GetActiveMapView() override;
  std::vector<VltTrackView*> GetDocumentViews() override;
  void RedrawViews(int32_t flags) override;
  int32_t GetEditLayerId() override;
  void SetEditLayerId(int32_t layerId) override;
  void SetStatusPaneText(int32_t pane, const KwString& text) override;
  void Beep() override;
  int32_t MessageBox(const KwString& text, uint32_t flags, int32_t timeoutSeconds) override;
  void ShowPopupMessage(const KwString& text, uint32_t iconFlags, int32_t seconds) override;
  int32_t GetScreenDpi() override;
  uint32_t GetTickCount() override;
  void MoveFlagMark(const _FPOINT& point) override;
  void SetControlPoint(int32_t number, const _FPOINT& point) override;
  void InvalidateViewsNow() override;
  VltCJBK* GetTileBackground(VltMgr& project) override;
  void ExportMapTiles(const _FRECT& range) override;
  std::unique_ptr<VltMeasureWindow> CreateMeasureWindow(int32_t rowMask) override;
  void AddMeasureShape(int32_t kind, const std::vector<_FPOINT>& points) override;
  void AddMeasureRect(const _FRECT& rect) override;
  std::unique_ptr<VltNetMeshSource> OpenNetMeshes(VltMgr& project, const KwString& slot) override;
  std::unique_ptr<KwProgress> BeginProgress(int32_t flags) override;
  void PrintRange(VltTrackView& view, const _FPOINT& a, const _FPOINT& b) override;
  bool RunCopySaveDialog() override;
  bool SaveRangeImage(VltImage& image, int32_t flag) override;

  std::unique_ptr<VltInquiryWindow> CreateInquiryWindow(VltMgr& project, int32_t mode) override {
    return createInquiryWindow ? createInquiryWindow(project, mode) : nullptr;
  }
  void CloseInquiryWindows() override {
    if (closeInquiryWindows) closeInquiryWindows();
  }

  std::function<void()> beep;
  // The attribute inquiry's window, made by the window side.
  std::function<std::unique_ptr<VltInquiryWindow>(VltMgr& project, int32_t mode)> createInquiryWindow;
  std::function<void()> closeInquiryWindows;

 private:
  CTrHoundDoc& m_doc;
};
