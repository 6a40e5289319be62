#pragma once
// The WMTS source setup dialog on wx (logic in app/tiles/WmtsSetup.h).
#include <cstdint>

#include "ui/base/KwControlTable.h"

class VltMgr;

KwDialogTable WmtsSetupDialogTable();
// Shows the dialog; on OK adds a new client configured like the dialog's working one to the
// project's WMTS client list (not drawn by itself: its link entry draws it) and answers its
// index; -1 when cancelled.
int32_t RunWmtsSetupDialog(VltMgr& project);
void RegisterWmtsSetupDialog();
