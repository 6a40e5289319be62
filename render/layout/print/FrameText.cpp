#include "render/layout/print/FrameText.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/KwAngleText.h"
#include "foundation/KwCharClass.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwSystemInfo.h"
#include "geometry/mesh/MeshCode.h"
#include "model/base/VltBase.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"

namespace {

// Cuts applied to values taken from tables, so a huge cell cannot swell every text that
// names it. Results themselves grow as far as they need.
constexpr int32_t kFieldValueRoom = 3999;

// The clock of the current Runtime, so what a test pins ends with its Runtime.
struct FrameTextClockSlot {
  std::mutex mutex;
  FrameTextClock clock;
};


DATE NowAsDate() {
  DATE d = 0;
  SystemTimeToVariantTime(FrameTextNow(), d);
  return d;
}

KwString DateText() {
  KwString s;
  return KwGetLongDateText(s, NowAsDate());
}
KwString TimeText() {
  KwString s;
  return KwGetTimeText(s, NowAsDate());
}

std::optional<KwString> FindKey(const VltBase* holder, KwStringView key) {
  if (!holder) return std::nullopt;
  for (const VltKeyPair& pair : holder->GetKeyList().GetPairs())
    if (pair.key == key) return pair.value;
  return std::nullopt;
}

int64_t RoundHalfAway(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 9.0e18) return 0;
  return std::llround(v);
}

VltLayer* CurrentLayer(VltMgr* document) { return document ? document->GetCurrentLayer() : nullptr; }

double LayerDenominator(VltMgr* document) {
  VltLayer* layer = CurrentLayer(document);
  return layer ? layer->GetScaleDenominator() : 0;
}

KwString ScaleText(double denominator, bool withRatio) {
  const int64_t n = RoundHalfAway(denominator);
  if (n <= 0) return {};
  return withRatio ? u"1:" + FormatThousands(n) : FormatThousands(n);
}

// The six names both expanders share; nullopt for any other.
std::optional<KwString> CommonName(KwStringView name, VltMgr* document, double scale, const char16_t* title) {
  if (KwAsciiEqualNoCase(name, u"TITLE")) return document ? document->GetName() : KwString();
  if (KwAsciiEqualNoCase(name, u"PRINTINFOTITLE")) return title ? KwString(title) : KwString();
  if (KwAsciiEqualNoCase(name, u"SCALE")) return document ? ScaleText(LayerDenominator(document), true) : KwString();
  if (KwAsciiEqualNoCase(name, u"CURRENT_SCALE")) return ScaleText(scale, true);
  if (KwAsciiEqualNoCase(name, u"SCALEDENOMI"))
    return document ? ScaleText(LayerDenominator(document), false) : KwString();
  if (KwAsciiEqualNoCase(name, u"CURRENT_SCALEDENOMI")) return ScaleText(scale, false);
  return std::nullopt;
}

std::optional<KwString> DateName(KwStringView name) {
  if (KwAsciiEqualNoCase(name, u"DATE")) return DateText();
  if (KwAsciiEqualNoCase(name, u"TIME")) return TimeText();
  if (KwAsciiEqualNoCase(name, u"DATETIME")) return DateText() + u" " + TimeText();
  return std::nullopt;
}

std::optional<KwString> DatePartName(KwStringView name) {
  static constexpr const char16_t* kParts[] = {u"YEAR", u"MONTH", u"DAY", u"HOUR", u"MINUTE"};
  for (int i = 0; i < 5; ++i) {
    if (!KwAsciiEqualNoCase(name, kParts[i])) continue;
    const SYSTEMTIME st = FrameTextNow();
    const int values[] = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute};
    return KwFormat(u"%d", values[i]);
  }
  return std::nullopt;
}

// Integer written after `prefix` (0 when none); false when the name does not start with it.
bool MatchNumberedPrefix(KwStringView name, KwStringView prefix, int32_t& n) {
  if (!KwAsciiStartsNoCase(name, prefix)) return false;
  n = KwWtol(name.substr(prefix.size()));
  return true;
}

std::optional<KwString> NumberedScale(const VltBase* keyHolder, KwStringView name, VltMgr* document, double scale) {
  static constexpr struct {
    const char16_t* prefix;
    bool current, ratio;
  } kPrefixes[] = {{u"SCALEDENOMI", false, false},
                   {u"CURRENT_SCALEDENOMI", true, false},
                   {u"SCALE", false, true},
                   {u"CURRENT_SCALE", true, true}};
  for (const auto& p : kPrefixes) {
    int32_t n = 0;
    if (!MatchNumberedPrefix(name, p.prefix, n)) continue;
    double base = p.current ? scale : (document ? LayerDenominator(document) : 0);
    if (!(base > 0)) return KwString();
    if (n >= 1 && keyHolder) {
      const int32_t mode = keyHolder->GetKeyInt(KwFormat(u"@PrintFrameScaleMode%d", n).c_str(), 0);
      const int32_t rate = keyHolder->GetKeyInt(KwFormat(u"@PrintFrameScaleRate%d", n).c_str(), 0);
      if (mode == 1 && rate > 0) base *= rate;
      else if (mode == 2 && rate > 0) base = rate;
    }
    return ScaleText(base, p.ratio);
  }
  return std::nullopt;
}

_FPOINT CornerMean(const _FPOINT corners[4]) {
  _FPOINT m;
  for (int i = 0; i < 4; ++i) {
    m.x += corners[i].x / 4;
    m.y += corners[i].y / 4;
  }
  return m;
}

std::optional<KwString> MeshName(KwStringView name, const _FPOINT corners[4]) {
  int which = 0;
  if (KwAsciiEqualNoCase(name, u"M3CODE")) which = 3;
  else if (KwAsciiEqualNoCase(name, u"M2CODE")) which = 2;
  else if (KwAsciiEqualNoCase(name, u"M1CODE")) which = 1;
  if (!which) return std::nullopt;
  const _FPOINT m = CornerMean(corners);
  int32_t code = which == 3 ? LonLatToMesh3(m.x, m.y) : LonLatToMesh2(m.x, m.y);
  if (which == 1) code /= 100;
  return code >= 1 ? KwFormat(u"%d", code) : KwString();
}

bool HasOption(KwStringView name, size_t& p, char16_t letter) {
  if (p > name.size()) return false;
  for (size_t i = p; i < name.size(); ++i)
    if (KwAsciiUpper(name[i]) == letter) return true;
  return false;
}

// "QPOS" (survey axes: X north) and "POS" (drawing axes: X east) corner coordinates.
std::optional<KwString> CornerName(KwStringView name, VltMgr* document, const _FPOINT corners[4], int& known) {
  const bool qpos = KwAsciiStartsNoCase(name, u"QPOS");
  const bool pos = !qpos && KwAsciiStartsNoCase(name, u"POS");
  if (!qpos && !pos) return std::nullopt;
  const size_t lead = qpos ? 4 : 3;
  if (name.size() < lead + 2 || name[lead] < u'1' || name[lead] > u'4') return std::nullopt;
  VltLayer* layer = CurrentLayer(document);
  if (!layer) {
    known = 0;
    return KwString(name);
  }
  const int corner = name[lead] - u'1';
  const char16_t axis = KwAsciiUpper(name[lead + 1]);
  const int decimals = std::clamp(KwWtol(name.substr(lead + 2)), 0, 20);
  size_t p = lead + 3;
  const KwString format = KwFormat(u"%%.%df %%.%df", decimals, decimals);
  _FPOINT point = corners[corner];
  const bool km = HasOption(name, p, u'K');
  if (km) {
    point.x /= 1000;
    point.y /= 1000;
    ++p;
  }
  const bool degree = layer->IsDegree();
  KwString first, second;
  if (pos && !km && degree && HasOption(name, p, u'D')) {
    // Each axis is built whole; only the double blank between them separates them, so the
    // blanks that pad minutes and seconds below 10 stay inside their axis text.
    std::vector<KwString> x, y;
    KwFormatDmsParts(point.x, decimals, x);
    KwFormatDmsParts(point.y, decimals, y);
    if (x.size() < 6 || y.size() < 6) {
      known = 0;
      return KwString(name);
    }
    first = KwFormat(u"%s°%s′%s″", x[3], x[4], x[5]);
    second = KwFormat(u"%s°%s′%s″", y[3], y[4], y[5]);
  } else {
    KwString text;
    if (!layer->FormatPoint(point, text, format.c_str()) || !SplitPointText(text, first, second)) {
      known = 0;
      return KwString(name);
    }
  }
  KwString value;
  if (degree) {
    const bool takeSecond = qpos ? (axis == u'X' || axis == u'B') : axis != u'X';
    value = takeSecond ? second : first;
  } else {
    if (pos) std::swap(first, second);
    value = axis == u'X' ? first : second;
    if (HasOption(name, p, u'F')) {
      ++p;
      value = KwFormatDouble(KwParseDouble(value.c_str()), decimals);
    }
  }
  if (HasOption(name, p, u'S') && (value.empty() || value[0] != u'-')) value.insert(value.begin(), u'+');
  return value;
}

// Splits at `sep`; empty parts between adjacent separators do not count.
std::vector<KwString> SplitParts(KwStringView text, char16_t sep, size_t most) {
  std::vector<KwString> parts;
  size_t at = 0;
  while (at <= text.size() && parts.size() < most) {
    size_t end = text.find(sep, at);
    if (end == KwStringView::npos) end = text.size();
    if (end > at) parts.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

KwString CellText(VltDb* db, int32_t field, int32_t record, int mode) {
  KwString out;
  if (mode >= 2) db->GetValueTextEx(field, record, out, kFieldValueRoom, true);
  else db->GetValueText(field, record, out, kFieldValueRoom, mode == 1);
  if (out.size() > size_t(kFieldValueRoom)) out.resize(kFieldValueRoom);
  return out;
}

std::optional<KwString> LayerAttribute(KwStringView name, VltMgr* document, const _FPOINT corners[4]) {
  const std::vector<KwString> parts = SplitParts(name, u'#', 4);
  if (!document || parts.empty()) return std::nullopt;
  VltLayer* layer = document->FindLayer(parts[0].c_str());
  if (!layer) return std::nullopt;
  const int mode = parts.size() > 2 ? KwWtol(parts[2]) : 0;
  if (parts.size() > 3) {
    const int32_t kind = KwWtol(parts[3]);
    VltDb* db = layer->GetDb(kind);
    KwIntArray items;
    if (!db || layer->CountFlagged(kind, 1) < 1 || !layer->CollectFlagged(kind, 1, items) || items.GetSize() < 1)
      return KwString();
    const int32_t field = db->FindField(parts[1].c_str());
    if (field < 0) return KwString();
    return CellText(db, field, items[0], mode);
  }
  if (parts.size() < 2) return std::nullopt;
  const int32_t pol = layer->HitPol(CornerMean(corners), 0, 0);
  VltDb* db = layer->GetDb(3);
  if (pol <= 0 || !db) return std::nullopt;
  const int32_t field = db->FindField(parts[1].c_str());
  if (field < 0) return std::nullopt;
  return CellText(db, field, pol, mode);
}

KwString FlaggedCell(VltDb* db, KwStringView fieldName, KwStringView recordText, const KwString* flag) {
  if (!db) return {};
  const int32_t field = db->FindField(KwString(fieldName).c_str());
  if (field < 0) return {};
  const int mode = flag && !flag->empty() && (*flag)[0] == u'$' ? 2 : flag && !flag->empty() && (*flag)[0] == u'#' ? 0 : 1;
  return CellText(db, field, KwWtol(recordText), mode);
}

std::optional<KwString> AtName(KwStringView name, VltMgr* document) {
  const std::vector<KwString> s = SplitParts(name, u'@', 5);
  if (s.size() < 3) return FindKey(document, name);
  if (!document) return std::nullopt;
  if (s.size() >= 4 && !s[3].empty() && s[3][0] != u'#' && s[3][0] != u'$') {
    VltLayer* layer = document->FindLayer(s[0].c_str());
    if (!layer) return KwString();
    return FlaggedCell(layer->GetDb(KwWtol(s[1])), s[2], s[3], s.size() > 4 ? &s[4] : nullptr);
  }
  return FlaggedCell(document->FindDbByName(s[0].c_str()), s[1], s[2], s.size() > 3 ? &s[3] : nullptr);
}

std::optional<KwString> CurrentLayerKey(KwStringView name, VltMgr* document) {
  VltLayer* layer = CurrentLayer(document);
  if (!layer) return std::nullopt;
  const size_t end = name.find(u'!', 1);
  return FindKey(layer, name.substr(1, end == KwStringView::npos ? KwStringView::npos : end - 1));
}

}  // namespace

void SetFrameTextClock(FrameTextClock clock) {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return;
  FrameTextClockSlot& slot = runtime->Get<FrameTextClockSlot>();
  std::lock_guard lock(slot.mutex);
  slot.clock = std::move(clock);
}

SYSTEMTIME FrameTextNow() {
  FrameTextClock clock;
  if (Runtime* runtime = Runtime::Current()) {
    FrameTextClockSlot& slot = runtime->Get<FrameTextClockSlot>();
    std::lock_guard lock(slot.mutex);
    clock = slot.clock;
  }
  return clock ? clock() : KwLocalNow();
}

bool SplitPointText(KwStringView text, KwString& first, KwString& second) {
  const size_t a = text.find_first_not_of(u' ');
  const size_t b = a == KwStringView::npos ? a : text.find(u' ', a);
  const size_t c = b == KwStringView::npos ? b : text.find_first_not_of(u' ', b);
  if (c == KwStringView::npos) return false;
  const size_t d = text.find(u' ', c);
  first = KwString(text.substr(a, b - a));
  second = KwString(text.substr(c, d == KwStringView::npos ? KwStringView::npos : d - c));
  return true;
}

KwString FormatThousands(int64_t n) {
  if (n >= 1000000) return KwFormat(u"%lld,%03d,%03d", n / 1000000, int((n % 1000000) / 1000), int(n % 1000));
  if (n >= 1000) return KwFormat(u"%d,%03d", int(n / 1000), int(n % 1000));
  if (n >= 1) return KwFormat(u"%d", int(n));
  return {};
}

KwString ExpandFrameTextName(KwStringView name, VltMgr* document, double scale, const char16_t* title) {
  if (auto v = CommonName(name, document, scale, title)) return *v;
  if (auto v = DateName(name)) return *v;
  return KwString(name);
}

KwString ExpandFrameText(KwStringView text, VltMgr* document, double scale, const char16_t* title) {
  KwString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') {
      out.push_back(text[i]);
      continue;
    }
    const size_t close = text.find(u'%', i + 1);
    if (close == KwStringView::npos) {
      out.push_back(u'%');
      continue;
    }
    // Two adjacent signs name nothing and give nothing.
    if (close > i + 1) out += ExpandFrameTextName(text.substr(i + 1, close - i - 1), document, scale, title);
    i = close;
  }
  return out;
}

int ExpandPrintInfoText(VltBase* keyHolder, KwStringView name, KwString& out, VltMgr* document, double scale,
                        const _FPOINT corners[4], const char16_t* title) {
  out.clear();
  if (name.empty()) return 0;
  static const _FPOINT kNoCorners[4];
  if (!corners) corners = kNoCorners;
  int known = 1;
  std::optional<KwString> v = CommonName(name, document, scale, title);
  if (!v) v = NumberedScale(keyHolder, name, document, scale);
  if (!v) v = MeshName(name, corners);
  if (!v) v = DateName(name);
  if (!v) v = DatePartName(name);
  if (!v) {
    static constexpr const char16_t* kWide[][2] = {{u"ＴＩＭＥ", u"TIME"},     {u"ＤＡＴＥＴＩＭＥ", u"DATETIME"},
                                                   {u"ＹＥＡＲ", u"YEAR"},     {u"ＭＯＮＴＨ", u"MONTH"},
                                                   {u"ＤＡＹ", u"DAY"},       {u"ＨＯＵＲ", u"HOUR"},
                                                   {u"ＭＩＮＵＴＥ", u"MINUTE"}};
    for (const auto& wide : kWide) {
      if (name != wide[0]) continue;
      std::optional<KwString> h = DateName(wide[1]);
      if (!h) h = DatePartName(wide[1]);
      if (h) v = KwTextToFullWidth(*h);
      break;
    }
  }
  if (!v) v = CornerName(name, document, corners, known);
  if (!v && name[0] == u'#') v = LayerAttribute(name, document, corners);
  else if (!v && name[0] == u'@') v = AtName(name, document);
  else if (!v && name[0] == u'!') v = CurrentLayerKey(name, document);
  else if (!v) v = FindKey(document, name);
  if (!v || !known) {
    out = KwString(name);
    return 0;
  }
  out = std::move(*v);
  return 1;
}

KwString ExpandTemplateText(VltBase* keyHolder, KwStringView text, VltMgr* document, double scale,
                            const _FPOINT corners[4], VltDb* templateRecord, const char16_t* title) {
  KwString out;
  out.reserve(text.size());
  const auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'%' && c != u'％') {
      out.push_back(c);
      continue;
    }
    size_t close = KwStringView::npos;
    for (size_t j = i + 1; j < text.size(); ++j) {
      if (isHigh(text[j]) && j + 1 < text.size()) {
        ++j;
        continue;
      }
      if (text[j] == c) {
        close = j;
        break;
      }
    }
    if (close == KwStringView::npos) {
      out.push_back(c);
      continue;
    }
    const KwStringView name = text.substr(i + 1, close - i - 1);
    KwString value;
    const bool angle = name.size() >= 2 && name.front() == u'<' && name.back() == u'>';
    const bool brace = name.size() >= 2 && name.front() == u'{' && name.back() == u'}';
    if (templateRecord && (angle || brace)) {
      const int32_t field = templateRecord->FindField(name.substr(1, name.size() - 2));
      if (field >= 0) {
        KwString raw = CellText(templateRecord, field, 0, brace ? 2 : 1);
        value = ExpandTemplateText(keyHolder, raw, document, scale, corners, nullptr, title);
        if (value.size() > size_t(kFieldValueRoom)) value.resize(kFieldValueRoom);
      }
    } else if (ExpandPrintInfoText(keyHolder, name, value, document, scale, corners, title) == 0) {
      value = KwString(1, c) + KwString(name) + KwString(1, c);
    } else if (c == u'％') {
      value = KwTextToFullWidth(value);
    }
    out += value;
    i = close;
  }
  return out;
}
