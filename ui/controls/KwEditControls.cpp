#include "ui/controls/KwEditControls.h"

#include <cmath>

#include "foundation/KwNumFormat.h"
#include "ui/dialogs/KwDataExchange.h"
#include "ui/dialogs/KwFileDialog.h"
#include "ui/dialogs/KwFileDialog2.h"
#include "ui/dialogs/KwSelectFolder.h"

namespace {
const char16_t* OrNull(const KwString& s) { return s.empty() ? nullptr : s.c_str(); }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000'; }
}  // namespace

void KwEditDropFiles(KwEditSite& site, const std::vector<KwString>& paths) {
  if (!paths.empty()) site.SetText(paths.front());
}

void KwBrowseFileEdit::Init(const char16_t* filter, const char16_t* title, const char16_t* defaultExtension,
                            const char16_t* section, const char16_t* key) {
  m_section = section ? section : u"";
  m_key = key ? key : u"@FilePath";
  if (title && *title) m_title = title;
  m_defaultExt = defaultExtension ? defaultExtension : u"";
  m_filter = filter ? filter : u"";
}

KwString KwBrowseFileEdit::OfferedName(const KwString& text) {
  if (text.empty()) return text;
  const size_t slash = text.find_last_of(u"/\\:");
  KwString name = slash == KwString::npos ? text : text.substr(slash + 1);
  const size_t dot = name.find_last_of(u'.');
  if (dot != KwString::npos) name.resize(dot);
  if (name.size() > 255) name.resize(255);
  size_t b = 0, e = name.size();
  while (b < e && IsBlank(name[b])) ++b;
  while (e > b && IsBlank(name[e - 1])) --e;
  return b == e ? KwString() : text;
}

void KwBrowseFileEdit::OnBrowse(KwEditSite& site) const {
  const KwString name = OfferedName(site.Text());
  const bool open = m_open != 0;
  const uint32_t flags = 6;  // hide read-only, ask before overwriting
  const KwString chosen =
      IsWindows10OrLater()
          ? KwShowFileDialog2(open, OrNull(m_defaultExt), name.c_str(), OrNull(m_filter), OrNull(m_title), nullptr,
                              OrNull(m_section), OrNull(m_key), flags, site.DialogParent())
          : KwShowFileDialog(open, OrNull(m_defaultExt), name.c_str(), OrNull(m_filter), OrNull(m_title), nullptr,
                             flags, site.DialogParent());
  if (chosen.empty()) return;
  site.SetText(chosen);
  site.SetModified(true);
  site.AfterUpdate();
}

void KwBrowseDirEdit::Init(const char16_t* title, int option, const char16_t* section, const char16_t* key) {
  m_option = option;
  m_section = section ? section : u"";
  m_key = key ? key : u"@FolderPath";
  if (title && *title) m_title = title;
}

void KwBrowseDirEdit::OnBrowse(KwEditSite& site) const {
  const KwString start = site.Text();
  const KwString chosen =
      (m_section.empty() || m_key.empty())
          ? KwSelectFolder(start.c_str(), OrNull(m_title), 0, site.DialogParent())
          : KwSelectFolder2(start.c_str(), OrNull(m_title), m_section.c_str(), m_key.c_str(), 0, site.DialogParent());
  if (!chosen.empty()) site.SetText(chosen);
}

KwString KwCutAtDot(KwStringView text) {
  const size_t dot = text.find(u'.');
  return KwString(dot == KwStringView::npos ? text : text.substr(0, dot));
}

KwCalculator::KwCalculator(KwStringView start) {
  const double v = KwWtof(start);
  m_display = KwDoubleToTextG(v, 15);
}

double KwCalculator::Current() const { return KwWtof(m_display); }

void KwCalculator::Apply() {
  const double v = Current();
  switch (m_pending) {
    case u'+': m_accumulator += v; break;
    case u'-': m_accumulator -= v; break;
    case u'*': m_accumulator *= v; break;
    case u'/':
      if (v == 0) {
        m_error = true;
        return;
      }
      m_accumulator /= v;
      break;
    default: m_accumulator = v; break;
  }
}

void KwCalculator::Press(char16_t key) {
  if (key == u'C') {
    *this = KwCalculator();
    return;
  }
  if (m_error) return;
  if ((key >= u'0' && key <= u'9') || key == u'.') {
    if (m_fresh) {
      m_display = key == u'.' ? u"0." : KwString(1, key);
      m_fresh = false;
    } else if (key != u'.' || m_display.find(u'.') == KwString::npos) {
      if (m_display == u"0" && key != u'.')
        m_display = KwString(1, key);
      else
        m_display += key;
    }
    return;
  }
  switch (key) {
    case u'\b':
      if (!m_fresh) {
        if (!m_display.empty()) m_display.pop_back();
        if (m_display.empty() || m_display == u"-") m_display = u"0";
      }
      return;
    case u'N':
      if (m_display != u"0") m_display = m_display[0] == u'-' ? m_display.substr(1) : u"-" + m_display;
      return;
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'=':
      if (!m_fresh || m_pending == 0 || key == u'=') Apply();
      if (m_error) {
        m_display = u"E";
        return;
      }
      m_display = KwDoubleToTextG(m_accumulator, 15);
      m_pending = key == u'=' ? 0 : key;
      m_fresh = true;
      return;
    default: return;
  }
}
