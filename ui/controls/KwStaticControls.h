#pragma once
// The logic of three small controls that replace plain dialog items, drawn on the program's
// device context (the wx controls in ui/controls/wx/KwStaticControlsWnd.h paint through the
// Cairo bridge):
//  - KwStaticText: a text drawn with its own font, colour, background and format; its text is
//    kept apart from the window's.
//  - KwImageStatic: one picture of an image list, a packed DIB in one of four fittings, or an
//    icon, on a light grey ground.
//  - KwURLLinkButton: a link that opens its address through the launcher or, without one,
//    tells its parent it was clicked (WM_COMMAND with its id).
#include <cstdint>
#include <memory>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"
#include "ui/base/KwMessage.h"
#include "ui/base/KwResourceImages.h"

namespace gfx {
class DC;
}

// Fills a rectangle (right and bottom exclusive) with a colour.
void KwFillRect(gfx::DC& dc, const RECT& rect, COLORREF color);

class KwStaticText {
 public:
  KwStaticText();

  // Copies the description and makes the font; the text colour too unless it is -1.
  void SetFont(const LOGFONTW& font, COLORREF textColor);
  // Height and width times the factor, halves away from zero; nothing for a factor <= 0.
  // `current` is the font the window uses now (null: the stored description).
  void ScaleFont(double factor, const LOGFONTW* current = nullptr);
  const LOGFONTW& GetLogFont() const { return m_font; }
  void SetTextColor(COLORREF color);  // -1 changes nothing
  COLORREF TextColor() const { return m_textColor; }
  void SetBackground(int fill, COLORREF color);
  int Fill() const { return m_fill; }
  COLORREF FillColor() const { return m_fillColor; }
  void SetFormat(uint32_t format) { m_format = format; }
  uint32_t Format() const { return m_format; }
  void SetText(const char16_t* text) { m_text = text ? text : u""; }
  const KwString& Text() const { return m_text; }
  // WM_GETTEXT into a buffer of `count` characters: at most count - 1 characters and the
  // terminator; answers the characters copied.
  int GetText(char16_t* buffer, int count) const;

  // The erase step (COLOR_BTNFACE unless the control fills itself), then the text.
  void Erase(gfx::DC& dc, const RECT& client) const;
  void Draw(gfx::DC& dc, const RECT& rect) const;

 private:
  int m_fill = 0;
  COLORREF m_fillColor;
  COLORREF m_textColor = 0;
  uint32_t m_format = 0x24;  // DT_SINGLELINE | DT_VCENTER
  LOGFONTW m_font;
  KwString m_text;
};

class KwImageStatic {
 public:
  // The picture list: images `imageWidth` wide (the bitmap's width when <= 0) as high as the
  // bitmap, masked with `mask` unless it is -1; shows image `index`. Nothing for a null bitmap.
  void SetImageList(const gfx::Bitmap* bitmap, int imageWidth, int index, COLORREF mask, int bitsPerPixel = 32);
  // A DIB the caller keeps alive, in fitting 0 (own size, centred), 1 (stretched), 2 (whole,
  // in proportion, 2-pixel margin) or 3 (2 when larger than the client, else 0).
  void SetDib(const PackedDib* dib, int fitting);
  // An icon (taken over).
  void SetIcon(gfx::Bitmap icon);
  void Clear();
  const KwImageList* ImageList() const { return m_list.get(); }

  // The ground colour and the picture.
  static constexpr COLORREF kGround = RGB(240, 240, 240);
  void Paint(gfx::DC& dc, SIZE client) const;
  // Where fitting 2 or 3 puts a DIB of `image` size in the client (the rectangle drawn).
  static RECT FitRect(int fitting, SIZE client, SIZE image);

 private:
  std::unique_ptr<KwImageList> m_list;
  int m_index = 0;
  const PackedDib* m_dib = nullptr;
  int m_fitting = 0;
  gfx::Bitmap m_icon;
};

class KwURLLinkButton {
 public:
  explicit KwURLLinkButton(int32_t id = 0) : m_id(id) {}
  int32_t Id() const { return m_id; }
  void SetId(int32_t id) { m_id = id; }
  // With an address the click opens it; null returns to telling the parent.
  void SetURL(const char16_t* url);
  const KwString& URL() const { return m_url; }
  const KwString& Tooltip() const { return m_url; }
  uint32_t NotifyMessage() const { return m_notify; }
  // A click of an enabled button: the notify message to the parent (WM_COMMAND with the id),
  // or the address opened through the launcher. Answers whether anything happened.
  bool OnClicked(bool enabled);
  // The text colour: grey when disabled, the hover colour over it, else the normal colour.
  COLORREF TextColor(bool enabled, bool hover) const;
  // The size to fit a text measured as `textSize`: 3 pixels more on every side.
  static SIZE SizeFor(SIZE textSize) { return SIZE{textSize.cx + 6, textSize.cy + 6}; }
  // Where a window of `oldRect` goes when it takes `newSize`, keeping its centre as asked.
  static RECT Resized(const RECT& oldRect, SIZE newSize, bool verticalCentre, bool horizontalCentre);

  COLORREF normalColor = RGB(0, 0, 192);
  COLORREF hoverColor = RGB(220, 0, 0);
  uint32_t textFormat = 1;  // DT_CENTER
  KwMessageSink post;       // queues to the parent

 private:
  int32_t m_id;
  uint32_t m_notify = kWmCommand;
  KwString m_url;
};
