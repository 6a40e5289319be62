#pragma once
// The tile commands' dialogs on wx: the three button grids of the older tile modes, the
// detailed tile dialog over the catalogue set, the link list and the single-source dialog.
// Each Run... shows its dialog modally over the main window and answers whether OK ended it.
#include <vector>

#include "app/tiles/TileChoiceGrid.h"
#include "app/tiles/TileCommands.h"
#include "ui/base/KwControlTable.h"

class VltMgr;
class KwDialogBase;

// The OK, Cancel (and Help) row of a tile dialog's table, and the program's styles of
// those buttons once the dialog is built.
void AddTileDialogButtons(KwDialogTable& t, int row, bool help);
void StyleTileDialogButtons(KwDialogBase& dialog, bool help);

KwDialogTable TileGridDialogTable(TileGridKind kind);
KwDialogTable TileCatalogDialogTable();
KwDialogTable LinkListDialogTable();
KwDialogTable RasterUrlDialogTable();

bool RunTileGridDialog(TileGridKind kind, int32_t& word, int32_t& showNames, TileGridChoice* grid = nullptr);
bool RunTileCatalogDialog(std::vector<CJZoomMapTable>& set);
bool RunLinkListDialog(VltMgr& project, std::vector<CJKmlLink>& links);
bool RunRasterUrlDialog(CJKmlLink& link);

// Registers the dialogs' factories (2006, 2007, 2045, 2052, 1902, 2060) so that they open by id.
void RegisterTileDialogs();
// Registers the web tile commands with the document's dispatcher.
void RegisterTileCommandHandlers();
