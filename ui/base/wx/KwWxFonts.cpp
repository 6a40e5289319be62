#include "ui/base/wx/KwWxFonts.h"

#include <wx/settings.h>

#include <cmath>

#include "platform/KwWindowSystem.h"
#include "platform/gfx/FontResolver.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxText.h"

wxFont KwFontFromLogFont(const LOGFONTW& lf, int dpi) {
  if (dpi <= 0) dpi = KwWindowSystem::ScreenLogPixels();
  const gfx::ResolvedFont r = gfx::FontResolver::Instance().Resolve(lf, dpi);
  wxFontInfo info(wxSize(0, std::max(1, static_cast<int>(std::lround(r.emPixels)))));
  info.FaceName(wxString::FromUTF8(r.family)).Italic(r.italic).Underlined(r.underline).Strikethrough(r.strikeOut);
  wxFont font(info);
  font.SetNumericWeight(std::clamp(r.weight, 1, 1000));
  return font;
}

LOGFONTW KwLogFontFromFont(const wxFont& font) {
  LOGFONTW lf;
  int pixels = font.GetPixelSize().y;
  if (pixels <= 0) pixels = static_cast<int>(std::lround(font.GetFractionalPointSize() * KwWindowSystem::ScreenLogPixels() / 72.0));
  lf.lfHeight = -pixels;
  lf.lfWeight = font.GetNumericWeight();
  lf.lfItalic = font.GetStyle() != wxFONTSTYLE_NORMAL;
  lf.lfUnderline = font.GetUnderlined();
  lf.lfStrikeOut = font.GetStrikethrough();
  lf.lfCharSet = 1;  // DEFAULT_CHARSET
  lf.SetFaceName(KwFromWx(font.GetFaceName()));
  return lf;
}

LOGFONTW KwWxMessageFont() { return KwLogFontFromFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)); }

COLORREF KwWxSysColor(int index) {
  static constexpr wxSystemColour kMap[kSysColorCount] = {
      wxSYS_COLOUR_SCROLLBAR,      wxSYS_COLOUR_DESKTOP,         wxSYS_COLOUR_ACTIVECAPTION,
      wxSYS_COLOUR_INACTIVECAPTION, wxSYS_COLOUR_MENU,           wxSYS_COLOUR_WINDOW,
      wxSYS_COLOUR_WINDOWFRAME,    wxSYS_COLOUR_MENUTEXT,        wxSYS_COLOUR_WINDOWTEXT,
      wxSYS_COLOUR_CAPTIONTEXT,    wxSYS_COLOUR_ACTIVEBORDER,    wxSYS_COLOUR_INACTIVEBORDER,
      wxSYS_COLOUR_APPWORKSPACE,   wxSYS_COLOUR_HIGHLIGHT,       wxSYS_COLOUR_HIGHLIGHTTEXT,
      wxSYS_COLOUR_BTNFACE,        wxSYS_COLOUR_BTNSHADOW,       wxSYS_COLOUR_GRAYTEXT,
      wxSYS_COLOUR_BTNTEXT,        wxSYS_COLOUR_INACTIVECAPTIONTEXT, wxSYS_COLOUR_BTNHIGHLIGHT,
      wxSYS_COLOUR_3DDKSHADOW,     wxSYS_COLOUR_3DLIGHT,         wxSYS_COLOUR_INFOTEXT,
      wxSYS_COLOUR_INFOBK,         wxSYS_COLOUR_MAX,             wxSYS_COLOUR_HOTLIGHT,
      wxSYS_COLOUR_GRADIENTACTIVECAPTION, wxSYS_COLOUR_GRADIENTINACTIVECAPTION, wxSYS_COLOUR_MENUHILIGHT,
      wxSYS_COLOUR_MENUBAR,
  };
  if (index < 0 || index >= kSysColorCount || kMap[index] == wxSYS_COLOUR_MAX) return 0xFFFFFFFF;
  return KwFromWxColour(wxSystemSettings::GetColour(kMap[index]));
}

void KwRegisterUiFaceNames() {
  gfx::FontResolver& resolver = gfx::FontResolver::Instance();
  // Faces the controls and dialogs name beside those the map files store.
  for (const char16_t* face : {u"Marlett", u"Tahoma Bold", u"Segoe UI Semibold", u"Yu Gothic UI Semibold"}) {
    if (resolver.FamilyFor(face) == KwUtf16ToUtf8(face))
      resolver.SetSubstitute(face, resolver.FamilyFor(KwStringView(face).starts_with(u"Yu") ? u"Yu Gothic UI" : u"Tahoma"));
  }
}
