#pragma once
// Icon ids and icon names through the icon table "アイコン一覧" of the system project. The
// drawing shapes keep their icons by name; these two lookups turn a name into the record
// number of its icon and back.
#include <cstdint>

#include "platform/KwString.h"

class VltDb;
class RenderParams;

inline constexpr char16_t kIconTableTitle[] = u"アイコン一覧";
inline constexpr char16_t kStandardIconSet[] = u"TrHound2";

// The icon table and the standard icon set of the system project (null without them).
VltDb* FindIconTable();
RenderParams* FindStandardIconSet();

// flags bit 0: the code text (field 0), else the name (field 2) of record `iconId`; empty
// beyond the table; the id as "%d" without a table.
KwString GetSymbolName(int32_t iconId, int32_t flags);
KwString GetSymbolName(VltDb* table, int32_t iconId, int32_t flags);

// The record number whose code text or name matches, searched from the last record: equal
// code (any letter case), else equal name (any letter case), else a code contained in the
// name (exact letters); 0 when none. Without a table the integer the name starts with.
int32_t FindSymbolId(KwStringView name);
int32_t FindSymbolId(VltDb* table, KwStringView name);
