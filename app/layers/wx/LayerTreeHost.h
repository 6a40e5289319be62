#pragma once
// The layer tree commands' way into the running program: the document's command entries,
// its edit layer and reset, the active map view, the mouse tools and the dialogs.
#include <functional>
#include <memory>

#include "app/layers/LayerTreeCommands.h"

class CTrHoundDoc;
class CTrHoundView;
class wxWindow;

std::shared_ptr<LtCommandHost> MakeDocTreeHost(CTrHoundDoc& doc, std::function<CTrHoundView*()> activeView,
                                               wxWindow* parent);
