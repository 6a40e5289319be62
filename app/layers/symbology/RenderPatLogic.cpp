#include "app/layers/symbology/RenderPatLogic.h"

#include <climits>

#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"

RenderPatLogic::RenderPatLogic() { code = KwGetProfileInt(kRenderPatSection, u"CUR", 0); }

void RenderPatLogic::ReadIconNames(VltDb* table) {
  iconNames.clear();
  if (!table) return;
  for (int32_t r = 1; r <= table->GetCount(0); ++r) {
    KwString name;
    table->GetValueText(7, r, name, 256, true);
    iconNames.emplace(table->GetInt(0, r), name);
  }
}

int RenderPatLogic::RowOfCode(int32_t value) const {
  int row = 0;
  for (int i = 0; i < RowCount(); ++i)
    if (const PntPat* pat = rules->GetPntPat(i, 0, nullptr); pat && pat->Range0 == value) row = i;
  return row;
}

KwString RenderPatLogic::RowText(int row) const {
  const PntPat* pat = rules ? rules->GetPntPat(row, 0, nullptr) : nullptr;
  if (!pat) return {};
  const KwString caption = pat->CaptionText();
  int32_t number = 0;
  size_t i = 0;
  for (; i < caption.size() && caption[i] >= u'0' && caption[i] <= u'9' && number < 100000; ++i)
    number = number * 10 + (caption[i] - u'0');
  if (i > 0 && number >= 1 && number <= 1999)
    if (auto it = iconNames.find(number); it != iconNames.end()) return it->second;
  return caption;
}

void RenderPatLogic::Save(int selectedRow, bool defaultSize) {
  if (const PntPat* pat = rules && selectedRow >= 0 ? rules->GetPntPat(selectedRow, 0, nullptr) : nullptr)
    code = pat->Range0 == INT_MIN ? 0 : pat->Range0;
  if (defaultSize) size = 0;
}
