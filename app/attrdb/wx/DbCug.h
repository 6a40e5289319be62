#pragma once
// The attribute grid on wx: a wxGrid over a virtual table that asks the grid model for counts
// and texts as rows come into view, with every data cell painted by DbCellPainter through the
// drawing layer. Mouse, key, edit and drop events become the owner's typed messages
// (KwEVT_MESSAGE to the parent window), sent or posted as DbGridModel lists them.
//
// Input methods cannot be switched per widget on GTK, so a field's ImeMode has no effect here.
#include <wx/grid.h>

#include <cstdint>

#include "app/attrdb/DbGridModel.h"

class DbCugTable;

class DbCug : public wxGrid {
 public:
  DbCug(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~DbCug() override;

  DbGridModel& Model() { return m_model; }
  void SetDb(VltDb* db);
  VltDb* GetDb() const { return m_model.GetDb(); }
  int32_t BuildColumnList() { return m_model.BuildColumnList(); }
  // Brings the row and column counts in step with the table (after the owner changed it) and
  // sets each column's width from its field.
  void ResetGeometry();
  // Cells fetched or painted since the last reset: what a screen of the grid cost.
  int64_t FetchCount() const { return m_fetches; }
  void ResetFetchCount() { m_fetches = 0; }
  void CountFetch() { ++m_fetches; }

 protected:
  void DrawRowLabel(wxDC& dc, int row) override;
  void DrawColLabel(wxDC& dc, int col) override;

 private:
  void BindEvents();
  void Send(uint32_t message, intptr_t w, intptr_t l, intptr_t* result);
  void StartDrag(int kind);
  void OnCellLeft(wxGridEvent& e);
  void OnLabelLeft(wxGridEvent& e);
  void OnLabelDouble(wxGridEvent& e);
  void OnLabelRight(wxGridEvent& e);
  void OnSelectCell(wxGridEvent& e);
  void OnEditorShown(wxGridEvent& e);
  void OnCellChanging(wxGridEvent& e);
  void OnGridMouse(wxMouseEvent& e);
  void OnChar(wxKeyEvent& e);
  void OnKeyDown(wxKeyEvent& e);

  DbGridModel m_model;
  DbCugTable* m_table = nullptr;
  int64_t m_fetches = 0;
  // A drag waits for the pointer to move with the button held: 1 cell, 2 column, 3 row.
  int m_pendingDrag = 0;
  wxPoint m_dragFrom;
  int m_dragColumn = -1, m_dragRow = -1;
  friend class DbCugTable;
  friend class DbCugDropTarget;
};
