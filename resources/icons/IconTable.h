#pragma once
// The icon table "アイコン一覧" of the system project, built from IconTableRows.h and the
// captions of the standard icon set (the display names).
#include <memory>

#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/render/RenderParams.h"
#include "resources/icons/IconTableRows.h"

inline constexpr char16_t kIconTableName[] = u"アイコン一覧";

// The table, or null when memory runs out. `icons` gives the display names (may be null:
// the names then stand in).
inline std::unique_ptr<VltDb> BuildIconTable(RenderParams* icons) {
  auto db = std::make_unique<VltDb>();
  db->SetName(kIconTableName);
  for (size_t i = 0; i < std::size(kIconTableFields); ++i)
    if (!db->AddFieldNamed(i == 0 ? kVltTypeInteger : kVltTypeString, kIconTableFields[i], 0, 0)) return nullptr;
  const int32_t n = static_cast<int32_t>(std::size(kIconTableRows));
  if (!db->AddRecords(n, -1)) return nullptr;
  for (int32_t r = 1; r <= n; ++r) {
    const IconTableRow& row = kIconTableRows[r - 1];
    db->SetInt(0, r, row.code);
    db->SetValueText(1, r, icons && icons->GetPntPat(row.code, 1, nullptr) &&
                                   (PntPat::GetImageKind(icons->GetPntPat(row.code, 1, nullptr)) & 3) == 1
                               ? u"ビットマップ"
                               : u"ベクトル",
                     0);
    db->SetValueText(2, r, row.name, 0);
    db->SetValueText(3, r, row.group, 0);
    const PntPat* pat = icons ? icons->GetPntPat(row.code, 1, nullptr) : nullptr;
    const KwString display = pat ? pat->CaptionText() : KwString(row.name);
    db->SetValueText(7, r, display.c_str(), 0);
  }
  db->SetModified(0);
  return db;
}
