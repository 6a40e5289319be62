// The attribute text of one layer item: a list joined by a separator or an HTML table.
#include "model/layer/VltLayerAttrDisplay.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwAngleText.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwSystemInfo.h"
#include "foundation/KwTextSearch.h"
#include "model/base/HtmlTableKey.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerRenderHooks.h"
#include "platform/KwFormat.h"
#include "platform/KwString.h"

KwString HtmlEscape(KwStringView text) {
  KwString out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      case u'\'':
        out += u"&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void AppendHtmlRow(const KwString& label, const KwString& value, KwString& out) {
  out += u"<tr><td>";
  out += label;
  out += u"</td><td>";
  out += value;
  out += u"</td></tr>\r\n";
}

KwString& UnescapeNewlines(KwString& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\') continue;
    if (i + 1 >= text.size()) break;
    if (text[i + 1] == u'n') text.replace(i, 2, 1, u'\n');
  }
  return text;
}

KwString CompactPath(const KwString& path, int32_t n) {
  const size_t room = size_t(std::max(n, 1) - 1);
  if (path.size() <= room) return path;
  const size_t slash = path.find_last_of(u"/\\");
  const KwString name = slash == KwString::npos ? path : path.substr(slash);
  static const KwString dots = u"...";
  if (name.size() + dots.size() >= room)
    return room > dots.size() ? dots + name.substr(name.size() - (room - dots.size())) : dots.substr(0, room);
  return path.substr(0, room - dots.size() - name.size()) + dots + name;
}

namespace {
// Addresses a link may lead to; anything else (script, data and other schemes) stays text.
bool IsLinkableAddress(const KwString& text) {
  return KwAsciiStartsNoCase(text, u"http://") || KwAsciiStartsNoCase(text, u"https://") || KwAsciiStartsNoCase(text, u"file://");
}

bool IsPictureText(const KwString& text) {
  for (const char16_t* ext : {u".png", u".jpg", u".tif", u".bmp", u".gif", u".pdf"})
    if (KwStrStrI(text.c_str(), ext)) return true;
  return false;
}
}  // namespace

KwString FormatHtmlCell(const KwString& text, int32_t widthMm, int32_t& counter, int32_t limit, bool rawHtml) {
  KwString t = text;
  const bool picture = IsPictureText(t);
  const bool web = t.rfind(u"http", 0) == 0;
  if ((picture || web) && t.size() >= 2 && t.front() == u'"' && t.back() == u'"') t = t.substr(1, t.size() - 2);
  auto shown = [rawHtml](const KwString& s) { return rawHtml ? s : HtmlEscape(s); };
  const int32_t n = std::clamp(int32_t(std::trunc(widthMm * 24.0 * 96.0 / 25.4 / 150.0)), 20, 256);
  const KwString shortForm = shown(CompactPath(t, n));
  const bool localPicture = picture && !web && KwFileExists(t, false);
  if (localPicture || (picture && web)) {
    if (counter >= limit || (web && !IsLinkableAddress(t))) return shortForm;
    ++counter;
    const KwString target = HtmlEscape(t);
    return KwFormat(u"<a href=\"%s\"><img src=\"%s\" size=\"%dmm\" ></img></a>", target, target, widthMm);
  }
  if (web) {
    if (counter >= limit || !IsLinkableAddress(t)) return shortForm;
    const KwString target = HtmlEscape(t);
    return KwFormat(u"<a href=\"%s\">%s</a>", target, target);
  }
  return shown(t);
}

// ---- fields and their roles -------------------------------------------------------------

namespace {
bool IsValueType(int32_t type) {
  switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 23:
    case 32:
      return true;
    default:
      return false;
  }
}

int32_t SingleSlotOf(int32_t type) {
  switch (type) {
    case 11:
      return AttrFieldSlots::kFont;
    case 13:
      return AttrFieldSlots::kTextSize;
    case 16:
      return AttrFieldSlots::kAngle;
    case 14:
      return AttrFieldSlots::kMask;
    case 15:
      return AttrFieldSlots::kAlign;
    case 12:
      return AttrFieldSlots::kColour;
    case 18:
      return AttrFieldSlots::kArrow;
    case 22:
      return AttrFieldSlots::kTextBox;
    case 26:
      return AttrFieldSlots::kChart;
    case 24:
      return AttrFieldSlots::kScaleControl;
    default:
      return -1;
  }
}

bool PassesKeyFilter(const VltDbField& f, int32_t filter) {
  switch (filter) {
    case 0:
      return f.DispKeyF != 0;
    case 1:
      return f.DispKeyB != 0;
    case 2:
      return f.Qdisp != 0;
    case 3:
      return f.DispKeyF != 0 || f.DispKeyB != 0;
    default:
      return false;
  }
}

bool HiddenAsPrivate(const VltDbField& f, int32_t context) { return f.Private != 0 && (context & 3) != 0; }
}  // namespace

int32_t VltLayer::SelectAttrFields(int32_t kind, AttrFieldSlots& slots, int32_t* list, int32_t room, int32_t filter,
                                   const uint8_t* choice, int32_t context, int32_t level) {
  VltDb* db = GetDb(kind);
  if (!db) return 0;
  for (int i = 0; i <= AttrFieldSlots::kScaleControl; ++i) slots.v[i] = -1;
  slots.v[AttrFieldSlots::kNoteCount] = 0;
  slots.v[AttrFieldSlots::kNoteBCount] = 0;
  int32_t listed = 0;
  for (int32_t i = 0; i < db->GetFieldCount(); ++i) {
    const VltDbField* f = db->GetField(i);
    if (!f) continue;
    if (choice ? choice[i] == 0 : !PassesKeyFilter(*f, filter)) continue;
    const int32_t type = db->GetFieldType(i, false, 10);
    if (IsValueType(type)) {
      if (list && listed < room - 1 && !HiddenAsPrivate(*f, context) && (level < 0 || f->AllowsLevel(level)))
        list[listed++] = i;
    } else if (const int32_t slot = SingleSlotOf(type); slot >= 0) {
      if (!(type == 16 && filter == 2)) slots.v[slot] = i;
    } else if (type == 17) {
      for (int c = 0; c < AttrFieldSlots::kCircleCount; ++c)
        if (slots.v[AttrFieldSlots::kCircleFirst + c] == -1) {
          slots.v[AttrFieldSlots::kCircleFirst + c] = i;
          break;
        }
    } else if (type == 25 || type == 27) {
      // The record holds 32 of each; later ones are left out.
      if (type == 27 && !(f->GetNoteDef() && f->GetNoteDef()->IsBound())) continue;
      const int32_t countSlot = type == 25 ? AttrFieldSlots::kNoteCount : AttrFieldSlots::kNoteBCount;
      int32_t& count = slots.v[countSlot];
      if (count < AttrFieldSlots::kNoteRoom) slots.v[countSlot + 1 + count++] = i;
    }
  }
  if (list) list[listed] = -1;
  return listed;
}

// ---- coordinates and heights --------------------------------------------------------------

KwString& VltLayer::FormatCoord(KwString& out, const _FPOINT& p, int32_t kind, int32_t decimals, int32_t unit,
                                bool trim) {
  if (kind == 0) kind = Data().Type;
  if (kind == CoordInfoData::kTypeDegrees) return out = KwFormatLatLonDms(p, decimals & 0x0F);
  VltLayerRenderHooks* hooks = VltLayerRenderHooksFind();
  if (GetOwnerId() != 0 && hooks) return out = hooks->FormatCoord(GetOwnerId(), p, kind, decimals, unit, trim);
  const double a = kind == 1 ? p.y : p.x, b = kind == 1 ? p.x : p.y;
  if (trim) {
    KwString sa, sb;
    KwFormatDouble(sa, a, decimals);
    KwFormatDouble(sb, b, decimals);
    return out = sa + u" " + sb;
  }
  const KwString format = KwFormat(u"%%.%df %%.%df", decimals, decimals);
  return out = KwFormat(format, a, b);
}

KwString& VltLayer::FormatZ(KwString& out, double z, int32_t unit, bool trim) {
  VltLayerRenderHooks* hooks = VltLayerRenderHooksFind();
  if (GetOwnerId() != 0 && hooks) return out = hooks->FormatHeight(GetOwnerId(), z, (unit ? 1 : 0) + (trim ? 2 : 0));
  if (trim)
    KwFormatDouble(out, z, 3);
  else
    out = KwFormat(u"%.3f", z);
  if (unit) out += u"(m)";
  return out;
}

// ---- the attribute text -------------------------------------------------------------------

namespace {
constexpr int32_t kMaxListed = 100;

struct TableKey {
  bool table = false;
  int32_t pictures = 0;
  int32_t width = 60;
  int32_t background = 0;
};

// The table form the separator asks for: an absent width is 60 mm, and the colour keeps
// its red, green and blue bytes for the HTML attribute.
TableKey TableKeyOf(const char16_t* separator) {
  TableKey key;
  HtmlTableSpec spec;
  if (!separator || !ParseHtmlTableKey(separator, spec)) return key;
  key.table = true;
  key.pictures = spec.kind;
  key.width = spec.width > 0 ? spec.width : 60;
  key.background = spec.background & 0xFFFFFF;
  return key;
}

// The first comma-separated token: blanks skipped, a quoted token may hold commas and a
// doubled quote stands for one.
KwString FirstToken(const KwString& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  KwString out;
  if (i < text.size() && text[i] == u'"') {
    for (++i; i < text.size(); ++i) {
      if (text[i] == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          out += u'"';
          ++i;
          continue;
        }
        break;
      }
      out += text[i];
    }
    return out;
  }
  for (; i < text.size() && text[i] != u','; ++i) out += text[i];
  while (!out.empty() && (out.back() == u' ' || out.back() == u'\t')) out.pop_back();
  return out;
}

bool IsMultiValued(const VltDbField& f) { return f.DbLink.IsStatus2() && f.DbLink.HasModeBit1(); }

KwString FormatRef(const _DBFIELD_DATA& ref, const VltDbField& display, int size) {
  KwString text;
  const VltDbField& value = ref.SrcField ? *ref.SrcField : display;
  VltDbField::FormatValueEx(display, value, ref.ValuePtr, text, size, ref.ValueLength);
  return text;
}

// The parts of one text: table rows, or a list joined by the separator.
struct PartWriter {
  KwString& out;
  bool table;
  KwString separator;
  void Add(const KwString& label, const KwString& text) {
    if (table) {
      AppendHtmlRow(label, text, out);
      return;
    }
    if (!out.empty()) out += separator;
    out += text;
  }
};
}  // namespace

int VltLayer::HtmlAttrTable(int32_t id, const _FPOINT& at, bool showId, bool showXY, bool showZ, const double* area,
                            const double* length, VltDb* db, const int32_t* fields, int32_t* outFlags,
                            const char16_t* separator, int32_t context, KwString& out) {
  if (outFlags) *outFlags = 0;
  out.clear();
  const TableKey key = TableKeyOf(separator);
  const KwString listSeparator = separator ? KwString(separator) : KwString(u"\n");
  PartWriter parts{out, key.table, listSeparator};
  int32_t cellWidth = 0;
  if (key.table) {
    if (outFlags) *outFlags = 2;
    out += KwFormat(u"<table border=\"1\" cellpadding=\"3\" width=\"%dmm\"", key.width);
    if (key.background) out += KwFormat(u" bgcolor=\"#%06x\"", key.background);
    out += u">\r\n";
    cellWidth = key.width * 8 / 10;
  }
  VltLayerRenderHooks* hooks = VltLayerRenderHooksFind();
  const uint32_t project = hooks ? GetOwnerId() : 0;
  if (showId) parts.Add(u"ID", KwFormat(u"%d", id));
  if (showXY) {
    const int32_t decimals = project ? hooks->GetLengthDecimals(project) : 2;
    _FPOINT p = at;
    if (IsPaper()) NativeToPaper(at, p);
    KwString text;
    parts.Add(u"XY", FormatCoord(text, p, Data().Type, decimals, 0, true));
  }
  if (showZ) {
    KwString text;
    parts.Add(u"Z", FormatZ(text, at.z, 0, true));
  }
  if (area && project) parts.Add(u"面積", hooks->FormatArea(project, *area, 3));
  if (length && project) parts.Add(u"長さ", hooks->FormatLength(project, *length, 3));

  int32_t pictures = 0;
  for (int32_t n = 0; db && fields && n < kMaxListed && fields[n] >= 0; ++n) {
    const int32_t index = fields[n];
    const VltDbField* f = db->GetField(index);
    if (!f || HiddenAsPrivate(*f, context)) continue;
    if (outFlags && f->Html) *outFlags |= 1;
    // Names and values are text unless the field says it holds HTML.
    const KwString label = HtmlEscape(f->Name);
    if (IsMultiValued(*f)) {
      std::vector<_DBFIELD_DATA> values;
      if (!db->GetValueRefEx(index, id, values, 10) || values.empty()) continue;
      const bool skipBlank = db->GetKeyInt(u"@MultiSkipBlank", 0) != 0;
      if (key.table) {
        // One row per value, each cell formatted as a single value would be.
        for (const _DBFIELD_DATA& v : values) {
          if (v.IsNull) continue;
          KwString text = FormatRef(v, *f, 8192);
          if (text.empty() && skipBlank) continue;
          parts.Add(label, FormatHtmlCell(text, cellWidth, pictures, key.pictures, f->Html != 0));
        }
        continue;
      }
      const int32_t top = KwPropTextGetInt(u"MultiLinkTop=", f->OptionText.c_str(), 0);
      const int32_t bottom = top < 1 ? KwPropTextGetInt(u"MultiLinkBottom=", f->OptionText.c_str(), 0) : 0;
      KwString sepOption;
      KwPropTextGet(sepOption, u"MultiLinkSep=", f->OptionText.c_str(), u"");
      KwString joiner = FirstToken(sepOption);
      if (joiner.empty()) joiner = listSeparator;
      KwString line;
      int32_t taken = 0;
      auto take = [&](const _DBFIELD_DATA& v) {
        if (v.IsNull) return;
        KwString text = FormatRef(v, *f, 8192);
        if (text.empty() && skipBlank) return;
        if (!line.empty()) line += joiner;
        line += UnescapeNewlines(text);
        ++taken;
      };
      const int32_t count = int32_t(values.size());
      if (top >= 1) {
        for (int32_t i = 0; i < count && taken < top; ++i) take(values[size_t(i)]);
      } else if (bottom >= 1) {
        for (int32_t i = count - 1; i >= 0 && taken < bottom; --i) take(values[size_t(i)]);
      } else {
        for (const _DBFIELD_DATA& v : values) take(v);
      }
      if (!line.empty()) {
        if (!out.empty()) out += listSeparator;
        out += line;
      }
      continue;
    }
    _DBFIELD_DATA ref;
    if (!db->GetValueRef(index, id, ref, 10) || !ref.ValuePtr || ref.IsNull) continue;
    KwString text = FormatRef(ref, *f, 8192);
    if (text.empty()) continue;
    if (key.table)
      parts.Add(label, FormatHtmlCell(text, cellWidth, pictures, key.pictures, f->Html != 0));
    else
      parts.Add(label, UnescapeNewlines(text));
  }
  if (key.table) out += u"</table>";
  return out.empty() ? 0 : 1;
}

int VltLayer::MeshCellAttrText(int32_t cellId, const _FPOINT& at, bool showId, bool showXY, const int32_t* fields,
                               int32_t* outFlags, const char16_t* separator, KwString& out) {
  if (outFlags) *outFlags = 0;
  out.clear();
  PartWriter parts{out, false, separator ? KwString(separator) : KwString(u"\n")};
  const VltMeshCell* cell = GetMeshCell(cellId);
  if (showId && cell) parts.Add(u"", KwFormat(u"%d:%d", cell->Column, cell->Row));
  VltLayerRenderHooks* hooks = VltLayerRenderHooksFind();
  if (showXY && GetOwnerId() != 0 && hooks) {
    KwString text;
    parts.Add(u"", FormatCoord(text, at, Data().Type, hooks->GetLengthDecimals(GetOwnerId()), 0, true));
  }
  VltDb* db = GetDb(kVltKindMeshCell);
  for (int32_t n = 0; db && fields && n < kMaxListed && fields[n] >= 0; ++n) {
    const VltDbField* f = db->GetField(fields[n]);
    if (!f) continue;
    if (outFlags && f->Html) *outFlags = 1;
    if (IsMultiValued(*f)) {
      std::vector<_DBFIELD_DATA> values;
      if (!db->GetValueRefEx(fields[n], cellId, values, 10)) continue;
      for (const _DBFIELD_DATA& v : values) {
        KwString text = FormatRef(v, *f, 1000);
        parts.Add(u"", UnescapeNewlines(text));
      }
      continue;
    }
    _DBFIELD_DATA ref;
    if (!db->GetValueRef(fields[n], cellId, ref, 10) || !ref.ValuePtr || ref.IsNull) continue;
    KwString text = FormatRef(ref, *f, 1000);
    if (!text.empty()) parts.Add(u"", UnescapeNewlines(text));
  }
  return out.empty() ? 0 : 1;
}
