// The labels of one item: the main label built from the item's value fields, the extra
// label fields (each a stored label with its own text source, font, size, angle and box)
// and the notes; and the two item filters of the element display flags.
#include <cmath>
#include <cstring>
#include <span>

#include "foundation/KwNumFormat.h"
#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "graphics/style/VltCmyk.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/db/VltNoteDef.h"
#include "model/layer/LayerElmDispFlags.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "platform/KwBinary.h"
#include "platform/gfx/DC.h"
#include "render/engine/VltLabelFrame.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/DisplayFilter.h"
#include "render/paint/VltPaint.h"
#include "render/paint/text/VltLabelText.h"

namespace {

constexpr int32_t kFontKind = 108, kSizeKind = 40, kBoxKind = 104, kLabelKind = 316;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int32_t kAlignNone = 15, kAlignCentre = 5;
constexpr int32_t kArcKind = 1;
constexpr int32_t kTextLimit = int32_t(kLabelTextMax);

// A stored record copied out of a value, when the value holds at least `size` bytes and
// its first int32 is `kind`.
template <size_t N>
bool CopyRecord(const uint8_t* bytes, size_t have, int32_t kind, std::array<uint8_t, N>& out) {
  if (!bytes || have < N) return false;
  std::memcpy(out.data(), bytes, N);
  int32_t k;
  std::memcpy(&k, out.data(), 4);
  return k == kind;
}

// The bytes a value reference really has: its length, else the cell of its field.
size_t ValueBytes(const _DBFIELD_DATA& ref) {
  if (ref.IsNull || !ref.ValuePtr) return 0;
  if (ref.ValueLength) return ref.ValueLength;
  if (ref.Produced) return ref.Produced->size();
  return ref.SrcField ? size_t(VltDbField::GetCellSize(ref.SrcField)) : 0;
}

// The record of the kind held in a field's value of the record, copied out.
template <size_t N>
bool FieldRecord(VltDb* db, int32_t field, int32_t record, int32_t kind, std::array<uint8_t, N>& out) {
  _DBFIELD_DATA ref;
  if (!db || field < 0 || !db->GetValueRef(field, record, ref, 10)) return false;
  return CopyRecord(static_cast<const uint8_t*>(ref.ValuePtr), ValueBytes(ref), kind, out);
}

int32_t I32(const uint8_t* b) {
  int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}
float F32(const uint8_t* b) {
  float v;
  std::memcpy(&v, b, 4);
  return v;
}
double F64(const uint8_t* b) {
  double v;
  std::memcpy(&v, b, 8);
  return v;
}

// The parts of a font record the labels use.
struct FontParts {
  LOGFONTW font;
  uint32_t edgeWord = 0;
  uint8_t hidden = 0, alpha = 0, edgeWidth = 0;
};
FontParts ReadFontRecord(const FontRecordBytes& r) {
  FontParts p;
  p.edgeWord = uint32_t(I32(r.data() + 4));
  p.hidden = r[8];
  p.alpha = r[9];
  p.edgeWidth = r[10];
  KwBinaryReader reader(std::span<const uint8_t>(r.data() + kVltFontLogFontOffset, LOGFONTW::kSize));
  p.font.Read(reader);
  return p;
}

// Edge width of a font record's 0.05 mm units in pixels (0 when unset).
int32_t EdgeWidthPixels(uint8_t units, double dpi) { return units ? int32_t(units * 0.05 * dpi / 25.4) : 0; }

// Every backslash followed by "n" becomes a line break.
void ExpandNewlineEscapes(KwString& text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      text[out++] = u'\n';
      ++i;
    } else {
      text[out++] = text[i];
    }
  }
  text.resize(out);
}

// The integer code of a field's value for the element display flags.
int32_t ItemCode(VltDb* db, int32_t field, int32_t record) { return db->GetInt(field, record); }

// The placement every label of an item takes from the item: size and rotation rules,
// anchor and text drawing choices.
void TakePlacement(const VltPaint::ItemLabelArgs& a, VltPaint::LabelDrawArgs& d) {
  d.sizeFix = a.sizeFix;
  d.noViewRotation = a.noViewRotation;
  std::memcpy(d.anchor, a.anchor, sizeof d.anchor);
  d.deviceAnchor = a.deviceAnchor;
  d.noTextAlign = a.noTextAlign;
  d.noGdiplus = a.noGdiplus;
}

}  // namespace

// ---- element display flags ----------------------------------------------------------------

bool VltPaint::IsItemShown(const LayerElmDispFlags* flags, VltDb* db, int32_t itemId) const {
  if (!flags || !db || flags->codeField < 0) return true;
  if (itemId <= 0) return false;
  if (flags->numeric == 0) {
    KwString text;
    db->GetValueText(flags->codeField, itemId, text, 256, true);
    if (text.size() > 256) text.resize(256);
    return text == flags->text ? flags->defaultValue != 0 : true;
  }
  return flags->GetRangeValue(ItemCode(db, flags->codeField, itemId)) != 0;
}

int32_t VltPaint::IsLabelEnabled(const LayerElmDispFlags* flags, VltDb* db, int32_t itemId, _ELMFONT* font) const {
  if (!flags || !db || flags->fontField < 0) return 1;
  if (itemId <= 0) return 0;
  _ELMFONT found;
  if (!flags->GetFont(ItemCode(db, flags->fontField, itemId), found)) return 0;
  if (font) *font = found;
  return found.Use();
}

const LayerElmDispFlags* VltPaint::FindElmDispFlags(VltLayer* layer, int32_t kind) const {
  if (!m_elmDispSets || !layer) return nullptr;
  // Blocks in the order arcs, nodes, polygons, points.
  static constexpr int kBlockOfKind[5] = {-1, 0, 1, 2, 3};
  if (kind < 1 || kind > 4) return nullptr;
  for (const LayerElmDispSet& s : *m_elmDispSets)
    if (s.name == layer->GetName()) return &s.blocks[size_t(kBlockOfKind[kind])];
  return nullptr;
}

// ---- the main label ---------------------------------------------------------------------------

int32_t VltPaint::DrawItemAttrText(const ItemLabelArgs& a) {
  if (!m_dc || !m_drawLayer || !a.table) return 0;
  const AttrFieldSlots& t = *a.table;
  VltDb* db = a.db;
  const int32_t id = a.itemId;
  KwString text;
  int32_t kind = 0;
  const _FPOINT at{a.anchor[0], a.anchor[1], a.anchor[2]};
  if (!m_drawLayer->HtmlAttrTable(id, at, a.showId != 0, a.showXY != 0, a.showZ != 0, a.area, a.length, db,
                                  a.valueFields, &kind, a.separator, m_printing ? 1 : 0, text))
    return 0;
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;

  m_textPainter->edgeWidthOverride = 0;
  LabelDrawArgs d;
  d.text = text;
  d.params = a.params;
  d.font = a.font;
  d.edgeWord = 0;
  d.alpha = db && !a.fitted ? db->GetKeyInt(u"@FontAlpha@", 0) : 0;

  // Font: the font field, else the element font of the item's code.
  _ELMFONT elm;
  bool haveElm = false;
  FontRecordBytes fontRecord{};
  if (t.v[AttrFieldSlots::kFont] >= 0) {
    if (FieldRecord(db, t.v[AttrFieldSlots::kFont], id, kFontKind, fontRecord)) {
      FontRecordBytes replaced;
      if (!a.fitted && FilterFont(&fontRecord, replaced)) fontRecord = replaced;
      const FontParts p = ReadFontRecord(fontRecord);
      if (p.hidden && !a.fitted) return 0;
      d.font = p.font;
      d.edgeWord = p.edgeWord;
      if (!a.fitted) {
        if (p.alpha) d.alpha = p.alpha;
        m_textPainter->edgeWidthOverride = EdgeWidthPixels(p.edgeWidth, dpi);
      }
    }
  } else if (m_elmDispFlags && m_elmDispFlags->fontField >= 0 && db && id > 0) {
    haveElm = m_elmDispFlags->GetFont(ItemCode(db, m_elmDispFlags->fontField, id), elm);
    if (haveElm) {
      const FontRecordBytes r = elm.FontRecord();
      if (I32(r.data()) == kFontKind) {
        const FontParts p = ReadFontRecord(r);
        if (p.hidden && !a.fitted) return 0;
        d.font = p.font;
        d.edgeWord = p.edgeWord;
      }
    }
  }

  // Size, angle, background.
  TextSizeBytes sizeRecord{};
  if (FieldRecord(db, t.v[AttrFieldSlots::kTextSize], id, kSizeKind, sizeRecord)) {
    d.sizeRecord = &sizeRecord;
  } else if (haveElm) {
    sizeRecord = elm.TextSizeRecord();
    if (I32(sizeRecord.data()) == kSizeKind) d.sizeRecord = &sizeRecord;
  }
  if (t.v[AttrFieldSlots::kAngle] >= 0) d.angle = db->GetDouble(t.v[AttrFieldSlots::kAngle], id);
  if (t.v[AttrFieldSlots::kMask] >= 0)
    m_dc->SetBkMode(db->GetInt(t.v[AttrFieldSlots::kMask], id) ? gfx::OPAQUE : gfx::TRANSPARENT);

  // Alignment.
  d.align = a.deviceAnchor ? kAlignCentre : m_settings.defaultTextAlign;
  if (t.v[AttrFieldSlots::kAlign] >= 0) {
    d.align = db->GetInt(t.v[AttrFieldSlots::kAlign], id);
    if (d.align == kAlignNone && !a.fitted) return 0;
  } else if ((kind & 2) && !a.fitted) {
    return 0;  // an HTML table needs an alignment field to be drawn here
  }
  // A fitted label is read for its fitting mode only and is then centred, tables too.
  if (a.fitted) d.align = kAlignCentre;

  // Colour.
  if (a.blankFlag) {
    d.color = kWhite;
  } else if (const int32_t cf = t.v[AttrFieldSlots::kColour]; cf >= 0 && db) {
    _DBFIELD_DATA ref;
    const uint32_t raw = uint32_t(db->GetInt(cf, id));
    const VltDbField* f = db->GetField(cf);
    const bool cmyk = db->GetValueRef(cf, id, ref, 10) && ref.SrcField ? ref.SrcField->CmykMode != 0
                                                                       : f && f->CmykMode != 0;
    d.color = cmyk ? VltCmykToRgb(raw) : (raw & 0xFFFFFF);
  } else if (haveElm && elm.Color() < 0x1000000) {
    d.color = elm.Color();
  } else {
    d.color = m_dc->GetTextColor();
  }

  // Box.
  std::array<uint8_t, kVltTextBoxCellSize> boxRecord{};
  LabelBoxStyle box;
  if (FieldRecord(db, t.v[AttrFieldSlots::kTextBox], id, kBoxKind, boxRecord)) {
    box = ReadLabelBoxStyle(boxRecord.data());
    if (a.params) {
      const TextBox* tb = const_cast<RenderParams*>(a.params)->GetTextBox(box.frameKind, 1, nullptr);
      if (tb && !IsInScaleRange(tb->Scale)) return 0;
    }
    d.box = &box;
  }

  // Edge from the table's keys when the font gave none.
  if (d.edgeWord == 0 && db && !a.fitted) {
    if (db->GetKeyInt(u"@TextEdge", 0)) d.edgeWord = 0x80000000u;
    const KwString colour = db->GetKey(u"@TextEdgeColor", u"");
    if (!colour.empty()) d.edgeWord |= uint32_t(KwHexToInt(colour.c_str()));
  }

  TakePlacement(a, d);
  d.textKind = kind;
  d.lineSpacing = 0;
  d.pixelOffset = a.pixelOffset;
  return a.placeMain ? a.placeMain(d) : DrawLabelText(d);
}

// ---- all labels of an item -----------------------------------------------------------------

namespace {

// The text of a source field for a label: linked values joined by the separator (none:
// the link's own joiner), or the formatted value.
KwString SourceText(VltDb* db, int32_t field, int32_t record, const char16_t* separator) {
  KwString text;
  const VltDbField* f = db ? db->GetField(field) : nullptr;
  if (!f) return text;
  if (f->DbLink.IsStatus2() && f->DbLink.HasModeBit1()) {
    db->GetValueTextEx(field, record, text, kTextLimit, true, separator);
  } else {
    _DBFIELD_DATA ref;
    if (db->GetValueRef(field, record, ref, 10) && ref.ValuePtr && !ref.IsNull)
      VltDbField::FormatValueEx(*f, ref.SrcField ? *ref.SrcField : *f, ref.ValuePtr, text, kTextLimit + 1,
                                ref.ValueLength);
  }
  CutLabelText(text);
  ExpandNewlineEscapes(text);
  return text;
}

}  // namespace

int32_t VltPaint::DrawItemLabels(const ItemLabelArgs& a) {
  if (!m_dc) return 0;
  if (!IsLabelEnabled(m_elmDispFlags, a.db, a.itemId, nullptr)) return 0;
  int32_t r = DrawItemAttrText(a);
  if (!a.drawExtra || r == -1 || !a.table || !a.db) return r;
  const AttrFieldSlots& t = *a.table;
  VltDb* db = a.db;
  const int32_t id = a.itemId;
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  const gfx::BkMode savedBk = m_dc->GetBkMode();

  // Fills what the extra labels and the notes share.
  auto common = [&](LabelDrawArgs& d) {
    d.params = a.params;
    TakePlacement(a, d);
    d.pixelOffset = a.fitted ? nullptr : a.pixelOffset;
  };

  // Extra label fields.
  const int32_t extraCount = std::clamp(t.v[AttrFieldSlots::kNoteCount], 0, int32_t(AttrFieldSlots::kNoteRoom));
  for (int32_t n = 0; n < extraCount; ++n) {
    std::array<uint8_t, kVltTextAttrCellSize> value{};
    _DBFIELD_DATA ref;
    const int32_t field = t.v[AttrFieldSlots::kNoteFirst + n];
    if (field < 0 || !db->GetValueRef(field, id, ref, 10)) continue;
    if (!CopyRecord(static_cast<const uint8_t*>(ref.ValuePtr), ValueBytes(ref), kLabelKind, value)) continue;
    const uint8_t* v = value.data();
    ScaleDispControl scale;
    scale.Ctrl = I32(v + 272);
    scale.MinDenomi = F32(v + 276);
    scale.MaxDenomi = F32(v + 280);
    if (!IsInScaleRange(scale)) continue;
    VltDb* src = ref.SrcDb ? ref.SrcDb : db;
    const int32_t srcRow = ref.SrcDb ? ref.SrcRow : id;
    const int32_t srcField = I32(v + 8);
    const VltDbField* sf = src->GetField(srcField);
    if (!sf) continue;
    if (m_printing && sf->Private) continue;
    LabelDrawArgs d;
    common(d);
    d.textKind = sf->Html ? 1 : 0;
    FontRecordBytes fontRecord{};
    std::memcpy(fontRecord.data(), v + 16, fontRecord.size());
    FontRecordBytes replaced;
    if (!a.fitted && FilterFont(&fontRecord, replaced)) fontRecord = replaced;
    const FontParts p = ReadFontRecord(fontRecord);
    if (p.hidden && !a.fitted) continue;
    const KwString text = SourceText(src, srcField, srcRow, a.separator ? a.separator : u"\n");
    if (text.empty()) continue;
    m_dc->SetBkMode(v[296] ? gfx::OPAQUE : gfx::TRANSPARENT);
    d.angle = F64(v + 284);
    if (!a.fitted && db->GetItemKind() == kArcKind && m_drawLayer && d.angle >= -9999 && d.angle <= -9997) {
      // The direction of the arc at its label point: upright, 0..360 or -180..180.
      const int32_t range = d.angle == -9997 ? 0 : d.angle == -9998 ? 1 : 2;
      double radians = 0;
      if (d.angle == double(int32_t(d.angle)) && m_drawLayer->GetArcLabelAngle(id, &radians, range))
        d.angle = radians * 180 / kPi;
    }
    m_textPainter->edgeWidthOverride = a.fitted ? 0 : EdgeWidthPixels(p.edgeWidth, dpi);
    d.text = text;
    d.font = p.font;
    d.edgeWord = p.edgeWord;
    d.alpha = p.alpha;
    TextSizeBytes sizeRecord{};
    std::memcpy(sizeRecord.data(), v + 128, sizeRecord.size());
    if (I32(sizeRecord.data()) == kSizeKind) d.sizeRecord = &sizeRecord;
    d.align = I32(v + 292);
    d.color = COLORREF(I32(v + 124));
    LabelBoxStyle box;
    if (I32(v + 168) == kBoxKind) {
      box = ReadLabelBoxStyle(v + 168);
      d.box = &box;
    }
    d.lineSpacing = F32(v + 300);
    r |= DrawLabelText(d);
  }
  m_dc->SetBkMode(savedBk);
  if (r == -1 && !a.fitted) return r;

  // Notes.
  const int32_t noteCount = std::clamp(t.v[AttrFieldSlots::kNoteBCount], 0, int32_t(AttrFieldSlots::kNoteRoom));
  const int32_t fieldCount = db->GetFieldCount();
  for (int32_t n = 0; n < noteCount && (r != -1 || a.fitted); ++n) {
    const VltDbField* nf = db->GetField(t.v[AttrFieldSlots::kNoteBFirst + n]);
    const VltNoteDef* def = nf ? nf->GetNoteDef() : nullptr;
    if (!def || !def->IsBound()) continue;
    auto slot = [&](int s) { return def->GetSlotField(s, fieldCount); };
    constexpr int32_t kFixed = VltNoteDef::kFixedValue;
    if (slot(VltNoteDef::kSlotDisplay) >= 0 && db->GetInt(slot(VltNoteDef::kSlotDisplay), id) == 0) continue;
    // The scale range: the field's value or the fixed range.
    std::array<uint8_t, kVltScaleCtrlCellSize> sc{};
    bool haveScale = false;
    if (a.fitted) {
      sc = def->ScaleCtrl;
      haveScale = true;
    } else if (slot(VltNoteDef::kSlotScaleCtrl) >= 0) {
      _DBFIELD_DATA ref;
      if (db->GetValueRef(slot(VltNoteDef::kSlotScaleCtrl), id, ref, 10) && ValueBytes(ref) >= sc.size()) {
        std::memcpy(sc.data(), ref.ValuePtr, sc.size());
        haveScale = true;
      }
    } else if (slot(VltNoteDef::kSlotScaleCtrl) == kFixed) {
      sc = def->ScaleCtrl;
      haveScale = true;
    }
    if (haveScale) {
      ScaleDispControl scale;
      scale.Ctrl = I32(sc.data());
      scale.MinDenomi = F32(sc.data() + 4);
      scale.MaxDenomi = F32(sc.data() + 8);
      if (!scale.IsVisibleAt(m_symbolScale)) continue;
    }
    const int32_t textField = slot(VltNoteDef::kSlotText);
    const VltDbField* tf = db->GetField(textField);
    if (!tf || (m_printing && tf->Private)) continue;
    LabelDrawArgs d;
    common(d);
    d.textKind = tf->Html ? 1 : 0;
    const KwString text = SourceText(db, textField, id, nullptr);
    if (text.empty()) continue;

    // Background.
    const int32_t mask = slot(VltNoteDef::kSlotTextMask);
    if (mask >= 0)
      m_dc->SetBkMode(db->GetInt(mask, id) ? gfx::OPAQUE : gfx::TRANSPARENT);
    else if (mask == kFixed)
      m_dc->SetBkMode(def->TextMask ? gfx::OPAQUE : gfx::TRANSPARENT);
    else
      m_dc->SetBkMode(savedBk);

    // Font.
    d.font = a.font;
    d.edgeWord = 0;
    d.alpha = a.fitted ? 0 : db->GetKeyInt(u"@FontAlpha@", 0);
    m_textPainter->edgeWidthOverride = 0;
    FontRecordBytes fontRecord{};
    const int32_t fontSlot = slot(VltNoteDef::kSlotFont);
    bool haveFont = false;
    if (fontSlot >= 0)
      haveFont = FieldRecord(db, fontSlot, id, kFontKind, fontRecord);
    else if (fontSlot == kFixed)
      haveFont = CopyRecord(def->Font.data(), def->Font.size(), kFontKind, fontRecord);
    if (haveFont) {
      FontRecordBytes replaced;
      if (!a.fitted && FilterFont(&fontRecord, replaced)) fontRecord = replaced;
      const FontParts p = ReadFontRecord(fontRecord);
      if (p.hidden && !a.fitted) continue;
      d.font = p.font;
      d.edgeWord = p.edgeWord;
      if (p.alpha) d.alpha = p.alpha;
      if (fontSlot == kFixed && !a.fitted) m_textPainter->edgeWidthOverride = EdgeWidthPixels(p.edgeWidth, dpi);
    }

    // Size, angle, alignment, colour, box, line spacing.
    TextSizeBytes sizeRecord{};
    const int32_t sizeSlot = slot(VltNoteDef::kSlotTextSize);
    if ((sizeSlot >= 0 && FieldRecord(db, sizeSlot, id, kSizeKind, sizeRecord)) ||
        (sizeSlot == kFixed && CopyRecord(def->TextSize.data(), def->TextSize.size(), kSizeKind, sizeRecord)))
      d.sizeRecord = &sizeRecord;
    const int32_t rot = slot(VltNoteDef::kSlotRotation);
    d.angle = rot >= 0 ? db->GetDouble(rot, id) : rot == kFixed ? def->Rotation : 0;
    const int32_t align = slot(VltNoteDef::kSlotTextAlign);
    d.align = align >= 0        ? db->GetInt(align, id)
              : align == kFixed ? def->TextAlign
              : a.fitted        ? 0
                                : m_settings.defaultTextAlign;
    const int32_t colour = slot(VltNoteDef::kSlotTextColor);
    if (a.blankFlag)
      d.color = kWhite;
    else if (colour >= 0)
      d.color = COLORREF(db->GetInt(colour, id)) & 0xFFFFFF;
    else if (colour == kFixed)
      d.color = COLORREF(def->TextColor) & 0xFFFFFF;
    else
      d.color = m_dc->GetTextColor();
    std::array<uint8_t, kVltTextBoxCellSize> boxRecord{};
    LabelBoxStyle box;
    const int32_t boxSlot = slot(VltNoteDef::kSlotTextBox);
    if ((boxSlot >= 0 && FieldRecord(db, boxSlot, id, kBoxKind, boxRecord)) ||
        (boxSlot == kFixed && CopyRecord(def->TextBox.data(), def->TextBox.size(), kBoxKind, boxRecord))) {
      box = ReadLabelBoxStyle(boxRecord.data());
      d.box = &box;
    }
    const int32_t spacing = slot(VltNoteDef::kSlotFactor);
    d.lineSpacing = spacing >= 0 ? db->GetDouble(spacing, id) : spacing == kFixed ? def->Factor : 0;
    d.text = text;
    const int32_t drawn = DrawLabelText(d);
    r = drawn == -1 ? -1 : (r | drawn);
  }
  m_dc->SetBkMode(savedBk);
  return r;
}
