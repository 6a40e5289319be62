#include "app/shell/ImageShowFrame.h"

#include <cairo.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/shell/CMainProgress.h"
#include "app/shell/PrinterHandles.h"
#include "app/view/SaveViewImage.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/KwFormat.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "raster/files/JpegInfo.h"
#include "raster/files/VltImageFiles.h"
#include "raster/image/VltImage.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwCairoBridge.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxText.h"

namespace {

constexpr const char16_t* kSection = u"ImageShowWnd";

std::filesystem::path PathOf(const KwString& path) { return std::filesystem::path(KwUtf16ToUtf8(path)); }
KwString FromPath(const std::filesystem::path& path) { return KwUtf8ToUtf16(path.string()); }

int32_t SystemMenuBarHeight() {
  int32_t h = wxSystemSettings::GetMetric(wxSYS_MENU_Y);
  return h > 0 ? h : 25;
}

int32_t MenuBarHeightSetting() { return KwGetProfileInt(kSection, u"MBS", SystemMenuBarHeight()); }

}  // namespace

// ---- the view: draws and navigates the picture --------------------------------------------------

class ImageShowView : public wxWindow {
 public:
  ImageShowView(ImageShowFrame* frame) : wxWindow(frame, 1), m_frame(frame) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (VltImage* image = frame->Image()) {
      m_nav.SetPicture(image->GetWidth(), image->GetHeight());
      m_picture = std::make_shared<gfx::Bitmap>(image->CreateBitmap());
    }
    const KwCursor cursor = KwLoadCursor(9303);
    if (wxCursor c = KwToWxCursor(cursor); c.IsOk()) SetCursor(c);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { m_bridge.Paint(this, [this](gfx::DC& dc) { Draw(dc); }); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      const wxSize s = GetClientSize();
      if (s.x > 0 && s.y > 0) {
        m_nav.SetClient(s.x, s.y);
        m_nav.Layout();
        Refresh(false);
      }
      e.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      if (m_nav.DragStart(e.GetX(), e.GetY())) CaptureMouse();
      e.Skip();
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { EndDrag(); });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_nav.DragEnd(); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
      if (!m_nav.Dragging()) return;
      const ImageShowRect before = m_nav.Source();
      m_nav.DragMove(e.GetX(), e.GetY());
      if (before.left != m_nav.Source().left || before.top != m_nav.Source().top) Refresh(false);
    });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
      uint32_t keys = 0;
      if (e.ShiftDown()) keys |= ImageShowNav::kWheelShift;
      if (e.ControlDown()) keys |= ImageShowNav::kWheelCtrl;
      bool move = false;
      if (m_nav.Wheel(e.GetWheelRotation(), e.GetX(), e.GetY(), keys, &move)) {
        if (move) WarpPointer(m_nav.ClientWidth() / 2, m_nav.ClientHeight() / 2);
        Refresh(false);
      }
    });
    Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
      e.Skip();
      std::unique_ptr<wxMenu> menu(MakeImageShowPopupMenu());
      PopupMenu(menu.get(), e.GetPosition());
    });
  }

  ImageShowNav& Nav() { return m_nav; }

  void Fit() {
    const wxSize s = GetClientSize();
    if (s.x <= 0 || s.y <= 0) return;
    m_nav.SetClient(s.x, s.y);
    m_nav.FitToWindow();
    Refresh(false);
  }
  void ActualSize() {
    const wxSize s = GetClientSize();
    m_nav.SetClient(s.x, s.y);
    m_nav.ZoomTo(1.0);
    Refresh(false);
  }

 private:
  void EndDrag() {
    m_nav.DragEnd();
    if (HasCapture()) ReleaseMouse();
  }

  // The shown part at the zoom: pixels stay sharp from 100 % up, a smoothing filter below.
  void Draw(gfx::DC& dc) {
    cairo_t* cr = dc.Native();
    if (!cr || !m_picture || m_picture->IsNull()) return;
    const ImageShowRect& src = m_nav.Source();
    const ImageShowRect& dst = m_nav.Destination();
    const double z = m_nav.Zoom();
    // Picture rows count upward; the bitmap's rows downward.
    const double topRow = m_nav.PictureHeight() - 1 - src.bottom;
    cairo_save(cr);
    cairo_rectangle(cr, dst.left, dst.top, dst.right - dst.left + 1, dst.bottom - dst.top + 1);
    cairo_clip(cr);
    cairo_translate(cr, dst.left, dst.top);
    cairo_scale(cr, z, z);
    cairo_set_source_surface(cr, m_picture->Surface(), -src.left, -topRow);
    cairo_pattern_set_filter(cairo_get_source(cr), z >= 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  ImageShowFrame* m_frame;
  ImageShowNav m_nav;
  KwPaintBridge m_bridge;
  std::shared_ptr<gfx::Bitmap> m_picture;
};

// ---- the menu ----------------------------------------------------------------------------------

namespace {

struct MenuItem {
  int id;  // 0: separator
  const char16_t* text;
  bool check = false;
};
struct MenuGroup {
  const char16_t* title;
  std::vector<MenuItem> items;
};

const std::vector<MenuGroup>& Menu140() {
  static const std::vector<MenuGroup> menu = {
      {u"ファイル(&F)", {{kImgCmdCopy, u"クリップボードへコピー(&C)"}, {0, nullptr}, {kImgCmdProperties, u"プロパティ(&P)"}}},
      {u"印刷(&P)", {{kImgCmdPrint, u"印刷(&P)..."}}},
      {u"表示(&V)",
       {{kImgCmdFit, u"ウィンドウサイズに合わせる(&F)"},
        {kImgCmdActualSize, u"等倍(100%) (&1)"},
        {0, nullptr},
        {kImgCmdRotateRight, u"右へ90度回転(&R)"},
        {kImgCmdRotateLeft, u"左へ90度回転(&L)"}}},
      {u"ウィンドウ(&W)",
       {{kImgCmdMenuBar, u"メニューバー(&M)", true}, {0, nullptr}, {kImgCmdToBack, u"背面へ(&B)"}, {kImgCmdToFront, u"前面へ(&F)"}}},
      {u"開く(&O)", {{kImgCmdOpenWith, u"他のアプリで開く(&O)"}}},
  };
  return menu;
}

wxMenu* MakeGroup(const MenuGroup& group) {
  auto* menu = new wxMenu;
  for (const MenuItem& item : group.items) {
    if (item.id == 0)
      menu->AppendSeparator();
    else
      menu->Append(item.id, KwToWx(item.text), wxString(), item.check ? wxITEM_CHECK : wxITEM_NORMAL);
  }
  return menu;
}

}  // namespace

wxMenuBar* MakeImageShowMenuBar() {
  auto* bar = new wxMenuBar;
  for (const MenuGroup& group : Menu140()) bar->Append(MakeGroup(group), KwToWx(group.title));
  return bar;
}

wxMenu* MakeImageShowPopupMenu() {
  auto* menu = new wxMenu;
  for (const MenuGroup& group : Menu140()) menu->AppendSubMenu(MakeGroup(group), KwToWx(group.title));
  return menu;
}

// ---- the frame ---------------------------------------------------------------------------------

ImageShowFrame::ImageShowFrame(std::unique_ptr<VltImage> image, const KwString& title, const wxRect& rect,
                               wxWindow* owner, bool bordered)
    : m_image(std::move(image)), m_title(title) {
  long style = bordered ? (wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxCLOSE_BOX)
                        : (wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR);
  if (owner) style |= wxFRAME_FLOAT_ON_PARENT;
  Create(owner, wxID_ANY, KwToWx(title), rect.GetPosition(), rect.GetSize(), style);
  if (owner) {
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(owner); top && top->GetIcons().GetIconCount() > 0)
      SetIcons(top->GetIcons());
  }
  m_bar = MakeImageShowMenuBar();
  if (KwGetProfileInt(kSection, u"MenuBar", 1)) SetMenuBar(m_bar);
  m_view = new ImageShowView(this);
  Bind(wxEVT_SIZE, &ImageShowFrame::OnSize, this);
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
    if (e.GetActive() && m_view) m_view->SetFocus();
    e.Skip();
  });
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); }, kImgCmdCopy, kImgCmdMenuBar);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    e.Enable(CommandEnabled(e.GetId()));
    if (e.GetId() == kImgCmdMenuBar) e.Check(CommandChecked(e.GetId()));
  }, kImgCmdCopy, kImgCmdMenuBar);
  // The picture fits the window once the window has its size.
  CallAfter([this] {
    if (m_view) m_view->Fit();
  });
}

ImageShowFrame::~ImageShowFrame() {
  if (GetMenuBar() != m_bar) delete m_bar;
}

const ImageShowNav& ImageShowFrame::Nav() const { return m_view->Nav(); }

void ImageShowFrame::OnSize(wxSizeEvent& event) {
  if (GetMenuBar()) {
    const int h = GetMenuBar()->GetSize().y;
    if (h > 0) KwWriteProfileInt(kSection, u"MBS", h);
  }
  event.Skip();  // the frame lays its only child over the client area
}

bool ImageShowFrame::CommandEnabled(int id) const {
  if (!m_image) return false;
  switch (id) {
    case kImgCmdToBack:
      return GetParent() != nullptr;
    case kImgCmdToFront:
      return GetParent() == nullptr;
    default:
      return true;
  }
}

bool ImageShowFrame::CommandChecked(int id) const { return id == kImgCmdMenuBar && MenuBarShown(); }

void ImageShowFrame::RunCommand(int id) {
  if (!m_image || !CommandEnabled(id)) return;
  switch (id) {
    case kImgCmdCopy:
      InstallImageClipboardSink();
      m_image->CopyToClipboard(1 | 2);
      break;
    case kImgCmdProperties: {
      const KwString path = m_image->GetPathName();
      std::error_code ec;
      const auto bytes = std::filesystem::file_size(PathOf(path), ec);
      KwString date;
      std::error_code timeError;
      const auto written = std::filesystem::last_write_time(PathOf(path), timeError);
      if (!timeError) {
        const std::time_t t =
            std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
        char buf[32];
        std::tm local{};
        localtime_r(&t, &local);
        std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
        date = KwUtf8ToUtf16(buf);
      }
      const KwString text = KwFormat(u"%s\nサイズ: %s バイト\n画素: %d x %d\n更新日時: %s", path,
                                     KwUtf8ToUtf16(std::to_string(ec ? 0 : bytes)), m_image->GetWidth(),
                                     m_image->GetHeight(), date);
      wxMessageDialog(this, KwToWx(text), KwToWx(u"プロパティ"), wxOK | wxICON_INFORMATION).ShowModal();
      break;
    }
    case kImgCmdPrint:
      PrintBitmap(m_image->CreateBitmap(), m_title.empty() ? KwString(u"画像") : m_title);
      break;
    case kImgCmdOpenWith:
      KwGetUiServices().Launcher().Open(m_image->GetPathName());
      break;
    case kImgCmdRotateRight:
      Rotate(0, u"R");
      break;
    case kImgCmdRotateLeft:
      Rotate(1, u"L");
      break;
    case kImgCmdToBack:
      Recreate(false);
      break;
    case kImgCmdToFront:
      Recreate(true);
      break;
    case kImgCmdFit:
      m_view->Fit();
      break;
    case kImgCmdActualSize:
      m_view->ActualSize();
      break;
    case kImgCmdMenuBar:
      ToggleMenuBar();
      break;
    default:
      break;
  }
}

void ImageShowFrame::Rotate(int type, const char16_t* suffix) {
  int32_t err = 0;
  std::unique_ptr<VltImage> copy = m_image->Rotate(type, &err, nullptr);
  if (!copy) return;
  // The copy goes into a fresh private folder, never beside the picture, so no file of the
  // user's is overwritten.
  const std::filesystem::path original = PathOf(m_image->GetPathName());
  const KwString stem = FromPath(original.stem()) + u"-" + suffix;
  const KwString temp = KwGetTempFolder();
  KwString folder;
  if (!temp.empty()) KwMakeTempName(folder, temp.c_str(), u"img", u"");
  std::error_code ec;
  if (!folder.empty() && std::filesystem::create_directory(PathOf(folder), ec)) {
    std::filesystem::permissions(PathOf(folder), std::filesystem::perms::owner_all, ec);
    const KwString path = folder + u"/" + stem + FromPath(original.extension());
    int32_t saveErr = 0;
    if (copy->SaveFile(path, &saveErr, nullptr)) {
      copy->SetPathName(path);
      if (ImageShowAddTempFile()) ImageShowAddTempFile()(path);
    }
  }
  ImageShowCornerStepBack();
  wxWindow* owner = GetParent() ? ImageShowMainFrame() ? ImageShowMainFrame()() : GetParent() : nullptr;
  ImageShowFrame* next = CreateImageShowFrame(std::move(copy), stem, nullptr, owner);
  if (!next) return;
  m_replacement = next;
  next->Show();
  Destroy();
}

void ImageShowFrame::Recreate(bool owned) {
  // A window's owner is fixed when it is made: a new window takes the picture over, at the
  // same place and size.
  wxWindow* owner = owned ? (ImageShowMainFrame() ? ImageShowMainFrame()() : nullptr) : nullptr;
  if (owned && !owner) return;
  const wxRect rect = GetRect();
  ImageShowFrame* next = CreateImageShowFrame(std::move(m_image), m_title, &rect, owner);
  if (!next) return;
  m_replacement = next;
  if (owned) {
    next->Show();
  } else {
    next->ShowWithoutActivating();
    next->Lower();
    Hide();
    if (owner = ImageShowMainFrame() ? ImageShowMainFrame()() : nullptr; owner) owner->Raise();
  }
  Destroy();
}

void ImageShowFrame::ToggleMenuBar() {
  // The picture area keeps its size; the window grows or shrinks by the bar.
  const wxSize client = GetClientSize();
  const bool show = !MenuBarShown();
  if (!show) KwWriteProfileInt(kSection, u"MBS", m_bar->GetSize().y > 0 ? m_bar->GetSize().y : MenuBarHeightSetting());
  SetMenuBar(show ? m_bar : nullptr);
  SetClientSize(client);
  KwWriteProfileInt(kSection, u"MenuBar", show ? 1 : 0);
}

// ---- opening -----------------------------------------------------------------------------------

std::unique_ptr<VltImage> LoadImageFile(const KwString& path, KwProgress* progress) {
  auto image = std::make_unique<VltImage>();
  // The viewer turns photos itself (below), by its own rule.
  uint32_t err = 0;
  if (!image->LoadFileEx(path, &err, kLoadNoExif, progress)) {
    PackedDib dib;
    if (KwGdiLib::LoadImageAsDib(path, dib) == 0 || dib.empty()) return nullptr;
    image = std::make_unique<VltImage>();
    image->SetDib(std::move(dib));
    image->SetPathName(path);
  }
  if (!image->GetDib()) return nullptr;
  // Cameras store the picture as taken and say in EXIF how to hold it.
  const std::string ext = KwAsciiLower(PathOf(path).extension().string());
  if (ext == ".jpg") {
    ExifGpsRecord exif;
    ReadJpegExifInfo(path, exif, 1);
    const int type = exif.orientation == 6 ? 0 : exif.orientation == 8 ? 1 : -1;
    if (type >= 0) {
      int32_t rotErr = 0;
      if (std::unique_ptr<VltImage> turned = image->Rotate(type, &rotErr, nullptr)) {
        turned->SetPathName(path);
        image = std::move(turned);
      }
    }
  }
  return image;
}

ImageShowFrame* CreateImageShowFrame(std::unique_ptr<VltImage> image, const KwString& title, const wxRect* rect,
                                     wxWindow* owner) {
  if (!image || !image->GetDib()) return nullptr;
  const bool bordered = !title.empty();
  if (rect) return new ImageShowFrame(std::move(image), title, *rect, owner, bordered);

  const wxRect screen = wxDisplay(owner ? wxDisplay::GetFromWindow(owner) : 0).GetGeometry();
  int32_t w = 0, h = 0;
  ImageShowAreaSize(image->GetWidth(), image->GetHeight(), KwGetProfileInt(kSection, u"Size", 370), screen.width,
                    screen.height, w, h);
  auto* frame = new ImageShowFrame(std::move(image), title, wxRect(0, 0, w, h), owner, bordered);
  frame->SetClientSize(w, h);
  wxRect area;
  if (!ImageShowViewArea() || !ImageShowViewArea()(area)) area = wxGetClientDisplayRect();
  const wxSize outer = frame->GetSize();
  int32_t x = 0, y = 0;
  ImageShowCornerPosition({double(area.x), double(area.y), double(area.GetRight() + 1), double(area.GetBottom() + 1)},
                          outer.x, outer.y, ImageShowCornerCounter(), x, y);
  ImageShowCornerCounter() = (ImageShowCornerCounter() + 1) % 4;
  frame->Move(x, y);
  return frame;
}

ImageShowFrame* ShowImageFile(const KwString& path, const KwString& title, const wxRect* rect, wxWindow* owner) {
  std::unique_ptr<VltImage> image;
  {
    CMainProgress progress;
    progress.Begin(17, 1, -1, -1, -1);
    progress.SetStatusText(path);
    image = LoadImageFile(path, &progress);
    progress.End();
  }
  if (!image) return nullptr;
  return CreateImageShowFrame(std::move(image), title, rect, owner);
}

std::function<bool(wxRect&)>& ImageShowViewArea() {
  static std::function<bool(wxRect&)> area;
  return area;
}

std::function<wxWindow*()>& ImageShowMainFrame() {
  static std::function<wxWindow*()> frame;
  return frame;
}

std::function<void(const KwString&)>& ImageShowAddTempFile() {
  static std::function<void(const KwString&)> add;
  return add;
}
