#pragma once
// The drawing tools' windows on wx: the attribute dialog (2100) over CAttrTrackMenuDlg and the
// circle settings dialog (2101) over a CircleRecord. DrawingToolWindowsStartup puts them into
// the drawing tools' hooks.
#include <cstdint>

#include "platform/KwRecords.h"

class wxDialog;
class wxWindow;
class CAttrTrackMenuDlg;
class CircleRecord;
class KwOwnerDrawCombo;

void DrawingToolWindowsStartup();
// The circle settings dialog over `record` (not shown); OK writes the choice into it.
wxDialog* CreateCircleDialog(CircleRecord& record, wxWindow* parent);
// The pen width list: six rows showing lines of 1, 3, 5, 10, 15 and 25 pixels (row i is
// width-list entry i, ComboIndexToPenWidth), `selected` chosen.
void MakePenWidthList(KwOwnerDrawCombo& combo, int32_t selected);
