#pragma once
// The image viewer: a small top-level window beside the main window that shows one picture
// file (an attachment clicked on the map, a linked photo). It zooms and pans the picture,
// copies it to the clipboard, turns it by quarter turns, opens it in another program, and
// either stays in front of the main window (owned by it) or lies behind it.
//
// How later code uses it:
//   if (ImageShowFrame* f = ShowImageFile(path, title, nullptr, mainFrame)) { f->Show(); f->Raise(); }
#include <wx/frame.h>

#include <functional>
#include <memory>

#include "app/shell/ImageShowNav.h"
#include "platform/KwString.h"

class KwProgress;
class VltImage;
class wxMenu;
class wxMenuBar;
class ImageShowView;

// Commands of the viewer's menu and context menu.
enum : int {
  kImgCmdCopy = 30001,
  kImgCmdProperties = 30002,
  kImgCmdPrint = 30003,
  kImgCmdOpenWith = 30004,
  kImgCmdRotateRight = 30011,
  kImgCmdRotateLeft = 30012,
  kImgCmdToBack = 30013,
  kImgCmdToFront = 30014,
  kImgCmdFit = 30015,
  kImgCmdActualSize = 30016,
  kImgCmdMenuBar = 30021,
};

class ImageShowFrame : public wxFrame {
 public:
  ImageShowFrame(std::unique_ptr<VltImage> image, const KwString& title, const wxRect& rect, wxWindow* owner,
                 bool bordered);
  ~ImageShowFrame() override;

  VltImage* Image() const { return m_image.get(); }
  ImageShowView* View() const { return m_view; }
  const ImageShowNav& Nav() const;
  wxMenuBar* Bar() const { return m_bar; }
  bool MenuBarShown() const { return GetMenuBar() != nullptr; }
  const KwString& Title() const { return m_title; }
  // Whether a command is enabled and ticked now.
  bool CommandEnabled(int id) const;
  bool CommandChecked(int id) const;
  // Runs a command of the menu; the frame may be destroyed by it (rotation, back, front).
  void RunCommand(int id);
  // The frame that replaced this one in its last command (rotation, back, front), else null.
  ImageShowFrame* Replacement() const { return m_replacement; }

 private:
  void OnSize(wxSizeEvent& event);
  void Rotate(int type, const char16_t* suffix);
  void Recreate(bool owned);
  void ToggleMenuBar();

  std::unique_ptr<VltImage> m_image;
  KwString m_title;
  ImageShowView* m_view = nullptr;
  wxMenuBar* m_bar = nullptr;  // owned by the frame while attached, else by us
  ImageShowFrame* m_replacement = nullptr;
};

// The viewer's menu (also its context menu): the top-level entries with their items.
wxMenuBar* MakeImageShowMenuBar();
wxMenu* MakeImageShowPopupMenu();

// Reads a picture; EXIF orientation 6 and 8 of ".jpg" files turn it upright. Null when the
// file cannot be read.
std::unique_ptr<VltImage> LoadImageFile(const KwString& path, KwProgress* progress);
// A frame for the picture (not yet shown). Without a rectangle (screen coordinates, outer
// size) the window is sized from the picture and put at the next corner of the main map
// view. Null when the picture has no pixels.
ImageShowFrame* CreateImageShowFrame(std::unique_ptr<VltImage> image, const KwString& title, const wxRect* rect,
                                     wxWindow* owner);
// Loads under the program's progress display and makes the frame; null when the picture
// cannot be read.
ImageShowFrame* ShowImageFile(const KwString& path, const KwString& title, const wxRect* rect, wxWindow* owner);

// Where automatically placed windows go: the main map view's client area in screen
// coordinates (false: none, the screen's work area is used), and the main frame that owns
// windows brought to the front. The application sets both.
std::function<bool(wxRect&)>& ImageShowViewArea();
std::function<wxWindow*()>& ImageShowMainFrame();
// Rotated copies and other files to delete at exit; the application sets it.
std::function<void(const KwString&)>& ImageShowAddTempFile();
