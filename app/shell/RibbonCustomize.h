#pragma once
// The "オプション設定" sheet that customises the main frame's ribbon: a quick-access page
// (which commands the quick-access bar shows, picked from all commands of the ribbon) and a
// ribbon page (which categories show; the command-group chooser lists all commands, then a
// separator and the ordinary categories). Changes apply on OK and are kept in the workspace.
//
//   OpenRibbonCustomizeSheet(frame, 1);   // 0 opens on the quick-access page, 1 on the ribbon page
#include <wx/panel.h>

#include <cstdint>
#include <vector>

#include "ui/dialogs/wx/KwPropertySheetBase.h"

class CMainFrame;
class wxCheckListBox;
class wxChoice;
class wxListBox;

inline constexpr char16_t kRibbonSheetCaption[] = u"オプション設定";
inline constexpr char16_t kAllCommandsGroup[] = u"すべてのコマンド";
inline constexpr char16_t kGroupSeparator[] = u"----------";

// The ids of every command of the frame's ribbon (its categories, then the quick-access bar),
// each once, in that order.
std::vector<uint32_t> CollectRibbonCommands(CMainFrame& frame);

class VltRibbonCustomizeQATPage : public wxPanel {
 public:
  VltRibbonCustomizeQATPage(wxWindow* parent, CMainFrame& frame, std::vector<uint32_t> allCommands);
  void Apply();
  wxChoice* GroupChooser() const { return m_group; }
  wxListBox* CommandList() const { return m_commands; }
  wxListBox* ChosenList() const { return m_chosen; }
  const std::vector<uint32_t>& Chosen() const { return m_chosenIds; }
  void AddSelected();
  void RemoveSelected();
  void MoveSelected(int by);

 private:
  void FillChosen();
  CMainFrame& m_frame;
  std::vector<uint32_t> m_all;
  std::vector<uint32_t> m_chosenIds;
  wxChoice* m_group = nullptr;
  wxListBox* m_commands = nullptr;
  wxListBox* m_chosen = nullptr;
};

class VltRibbonCustomizeRibbonPage : public wxPanel {
 public:
  VltRibbonCustomizeRibbonPage(wxWindow* parent, CMainFrame& frame, std::vector<uint32_t> allCommands);
  void Apply();
  wxChoice* GroupChooser() const { return m_group; }
  wxListBox* CommandList() const { return m_commands; }
  wxCheckListBox* Categories() const { return m_categories; }
  // Lists the commands of the chosen group (all, none for the separator, or one category's).
  void OnGroupChosen();

 private:
  CMainFrame& m_frame;
  std::vector<uint32_t> m_all;
  wxChoice* m_group = nullptr;
  wxListBox* m_commands = nullptr;
  wxCheckListBox* m_categories = nullptr;
};

class VltRibbonCustomizeSheet : public KwPropertySheetBase {
 public:
  VltRibbonCustomizeSheet(CMainFrame& frame, int startPage);
  VltRibbonCustomizeQATPage* QatPage() const { return m_qat; }
  VltRibbonCustomizeRibbonPage* RibbonPage() const { return m_ribbonPage; }
  // What OK does: both pages apply their changes.
  void ApplyChanges();

 private:
  VltRibbonCustomizeQATPage* m_qat = nullptr;
  VltRibbonCustomizeRibbonPage* m_ribbonPage = nullptr;
};

// Builds the sheet (not shown); null without a ribbon.
VltRibbonCustomizeSheet* CreateRibbonCustomizeSheet(CMainFrame* frame, int startPage);
// Runs the sheet modally and applies what the user chose on OK.
void OpenRibbonCustomizeSheet(CMainFrame* frame, int startPage);
