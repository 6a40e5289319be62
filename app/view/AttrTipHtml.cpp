#include "app/view/AttrTipHtml.h"

#include <algorithm>
#include <filesystem>

#include "model/base/VltBase.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "platform/KwFormat.h"
#include "ui/tooltip/CPPToolTip.h"

namespace {

constexpr char16_t kTable[] = u"<table border=\"1\" cellpadding=\"3\">";

bool ContainsNoCase(KwStringView text, KwStringView what) {
  if (what.size() > text.size()) return false;
  for (size_t i = 0; i + what.size() <= text.size(); ++i)
    if (KwAsciiEqualNoCase(text.substr(i, what.size()), what)) return true;
  return false;
}

bool IsBlank(const KwString& s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; });
}

KwString Trim(KwStringView s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == u' ' || s[a] == u'\t')) ++a;
  while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t')) --b;
  return KwString(s.substr(a, b - a));
}

bool IsNameField(const KwString& name) {
  return KwAsciiEqualNoCase(name, u"Name") || name == u"名前" || name == u"名称";
}

// Link states of a value cell.
enum LinkState { kPlain = 0, kPicture = 1, kWeb = 2, kStoredPicture = 3 };

struct TableWriter {
  const AttrTipOptions& options;
  KwString out;
  int32_t pictures = 0;
  bool anyValue = false;

  void LinkCell(const KwString& link, const KwString& value) {
    out += u"<td><a href=\"" + HtmlEscape(link) + u"\">" + HtmlEscape(CompactMiddle(value, 31)) + u"</a></td>";
  }

  void Item(const AttrTipItem& item) {
    VltDb* db = item.db;
    if (!db) return;
    bool highlighted = false;
    for (int32_t f = 0; f < db->GetFieldCount(); ++f) {
      const VltDbField* field = db->GetField(f);
      if (!field || !field->Qdisp || field->Type == kVltTypeTextAlign) continue;
      KwString value;
      db->GetValueTextEx(f, item.record, value, 30000, true);
      if (value.empty()) continue;
      if (!IsBlank(value)) anyValue = true;
      out += u"<tr>";
      bool highlight = false;
      if (!options.noFieldNames) {
        out += u"<td>" + HtmlEscape(field->Name) + u"</td>";
      } else if (!highlighted && IsNameField(field->Name)) {
        highlight = highlighted = true;
      }
      ValueCell(*db, *field, f, item.record, value, highlight);
      out += u"</tr>";
    }
    out += u"<tr></tr>";
  }

  void ValueCell(VltDb& db, const VltDbField& field, int32_t f, int32_t record, KwString value, bool highlight) {
    int state = (field.Flags & VltDbField::kRelation) ? kPicture : kPlain;
    KwString link;
    if (field.Type == kVltTypeBlob) {
      const size_t colon = value.find(u':', 1);
      if (colon != KwString::npos) {
        value = link = Trim(KwStringView(value).substr(colon + 1));
        state = kStoredPicture;
      }
    } else {
      KwString plain;
      db.GetValueText(f, record, plain, 256, true);
      const size_t comma = plain.find(u',');
      link = comma == KwString::npos ? plain : plain.substr(0, comma);
      if (state == kPlain || state == kPicture) {
        static constexpr const char16_t* kPictures[] = {u".png", u".jpg", u".tif", u".bmp", u".gif", u".pdf"};
        if (std::any_of(std::begin(kPictures), std::end(kPictures),
                        [&](const char16_t* ext) { return ContainsNoCase(link, ext); }))
          state = kPicture;
        else if (KwAsciiStartsNoCase(link, u"http"))
          state = kWeb;
      }
      // A value that carries its own link markup stays text.
      if (ContainsNoCase(link, u"href")) state = kPlain;
      // Pictures come from local files only: a hover never fetches from the web.
      if (state == kPicture && KwAsciiStartsNoCase(link, u"http")) state = kWeb;
    }
    if (state == kStoredPicture || (state == kPicture && IsReachableLink(link, options.fileExists))) {
      if (pictures < options.maxPictures) {
        ++pictures;
        out += u"<td><a href=\"" + HtmlEscape(link) + u"\"><img src=\"" + HtmlEscape(value) + u"\"" +
               KwFormat(u" size=\"%dpx\" >", options.pictureWidth) + u"</img></a></td>";
      } else {
        LinkCell(link, value);
      }
      return;
    }
    if (state == kWeb) {
      LinkCell(link, value);
      return;
    }
    if (value.find(u'\n') != KwString::npos) {
      out += u"<td>";
      size_t start = 0;
      while (start <= value.size()) {
        const size_t end = value.find(u'\n', start);
        KwString line = value.substr(start, end == KwString::npos ? KwString::npos : end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        out += HtmlEscape(line) + u"<br>";
        if (end == KwString::npos) break;
        start = end + 1;
      }
      out += u"</td>";
      return;
    }
    const KwString text = field.Html ? value : HtmlEscape(value);
    out += highlight ? u"<td><font color=\"#000080\"><b>" + text + u"</b></font></td>" : u"<td>" + text + u"</td>";
  }
};

}  // namespace

void AttrTipGrid(int32_t n, int32_t& columns, int32_t& rows) {
  if (n <= 0) {
    columns = rows = 0;
    return;
  }
  columns = (n - 1) / 3 + 1;
  if (n == 4) columns = 2;
  rows = (n - 1) / columns + 1;
}

KwString BuildAttrTipTable(const std::vector<AttrTipItem>& items, const AttrTipOptions& options) {
  const int32_t n = int32_t(items.size());
  if (n == 0) return {};
  int32_t columns = 0, rows = 0;
  AttrTipGrid(n, columns, rows);
  TableWriter w{options, {}};
  w.out = kTable;
  if (columns > 1) w.out += u"<tr>";
  for (int32_t c = 0; c < columns; ++c) {
    if (columns > 1) w.out += KwString(u"<td>") + kTable;
    for (int32_t k = 0; k < rows && k + c * rows < n; ++k) w.Item(items[size_t(k + c * rows)]);
    if (columns > 1) w.out += u"</table></td>";
  }
  if (columns > 1) w.out += u"</tr>";
  w.out += u"</table>";
  return w.anyValue ? w.out : KwString();
}

KwString DrawingElementTipText(const TRShape::TRElm& e) {
  KwString text;
  if (!e.name.empty()) {
    text = HtmlEscape(e.name);
    for (size_t i = e.name.size(); i < 10; ++i) text += u' ';
    text += u"</br>";
  }
  if (!e.description.empty()) {
    text += e.description;  // already HTML
  } else if (!e.properties.empty()) {
    text += kTable;
    for (const auto& p : e.properties) text += u"<tr><td>" + HtmlEscape(p.first) + u"</td><td>" + HtmlEscape(p.second) + u"</td></tr>";
    text += u"</table>";
  }
  return text;
}

bool IsReachableLink(const KwString& text, const std::function<bool(const KwString&)>& fileExists) {
  if (text.empty()) return false;
  if (text.find(u"http") != KwString::npos) return true;
  if (fileExists) return fileExists(text);
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(KwUtf16ToUtf8(text)), ec);
}

KwString CompactMiddle(const KwString& text, size_t limit) {
  if (text.size() <= limit || limit < 5) return text;
  const size_t keep = limit - 3, head = keep / 2, tail = keep - head;
  return text.substr(0, head) + u"..." + text.substr(text.size() - tail);
}

bool AttrTipOutsideScale(const VltBase* keys, double scale) {
  if (!keys) return false;
  const double minDenominator = keys->GetKeyDouble(u"AttrTipMinScaleDenomi", 0);
  const double maxDenominator = keys->GetKeyDouble(u"AttrTipMaxScaleDenomi", 0);
  return (minDenominator > 0 && minDenominator < scale) || (maxDenominator > 0 && maxDenominator > scale);
}

int32_t ApplyAttrTipLook(CPPToolTip& tip, const VltBase* keys) {
  const auto key = [&](const char16_t* name, int32_t def) { return keys ? keys->GetKeyInt(name, def) : def; };
  tip.SetMetric(0, key(u"AttrTipRoundedX", 16));
  tip.SetMetric(1, key(u"AttrTipRoundedY", 16));
  tip.SetMetric(2, key(u"AttrTipMarginX", 12));
  tip.SetMetric(3, key(u"AttrTipMarginY", 12));
  tip.SetMetric(7, key(u"AttrTipAnchorX", 20));
  tip.SetMetric(8, key(u"AttrTipAnchorY", 20));
  tip.SetBackgroundEffect(uint32_t(key(u"AttrTipEffectBk", 0)), 5);
  tip.SetFadeTime(CPPToolTip::kFadeIn, key(u"AttrTipFadeIn", 0));
  tip.SetFadeTime(CPPToolTip::kFadeOut, key(u"AttrTipFadeOut", 0));
  const int32_t transparency = key(u"AttrTipTransparency", 1);
  if (transparency >= 0 && transparency <= 100) tip.SetTransparency(uint8_t(transparency));
  tip.SetBackgroundColor(0xFFFFFF);
  tip.SetFrame(0xFF8080, 1, 1);
  tip.SetMetric(4, 24);
  tip.SetMetric(5, 48);
  tip.SetMetric(6, 32);
  tip.SetStyleSheet(nullptr);
  tip.SetBreakOnControlChars(false);
  return key(u"AttrTipAutoHide", 1);
}
