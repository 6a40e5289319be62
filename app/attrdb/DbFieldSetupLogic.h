#pragma once
// The field setup of one attribute table, without a window: a working copy of the table's
// field list that the user edits (add, delete, rename, reorder, display and popup flags) and
// that is applied to the table in one step, keeping every column's values.
//
// Each working field carries its former position (1-based position in the table, 0 for a new
// field) in GridWords[1] and its selection mark in bit 0 of GridWords[0]; OrderKey is the new
// position while the copy is applied.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltDb;

class DbFieldSetupLogic {
 public:
  DbFieldSetupLogic();
  ~DbFieldSetupLogic();

  std::function<void()> beep;
  // Asks before fields are deleted (true: delete); yes when unset.
  std::function<bool(const KwString&)> confirm;
  // The list must be redrawn (message 0x404 to the dialog).
  std::function<void()> redraw;

  // Font settings the caller hands in and reads back.
  int32_t fixedSize = 1;
  LOGFONTW font{};
  COLORREF fontColour = 0;

  // Makes the working copy of the table's fields.
  void SetDb(VltDb* table, int32_t itemKind);
  VltDb* Table() const { return m_table; }
  VltDb* Copy() const { return m_copy.get(); }
  int32_t ItemKind() const { return m_kind; }

  // Rows: the working fields whose names begin with neither "@" nor "_".
  void BuildRows();
  const std::vector<int32_t>& Rows() const { return m_rows; }
  int32_t RowOfField(int32_t field) const;
  int32_t FieldOfRow(int32_t row) const;
  int32_t currentRow = -1;
  int32_t anchor = -1;

  bool IsMarked(int32_t field) const;
  void SetMark(int32_t field, bool on);
  void ClearMarks();
  // The marked fields in field order.
  std::vector<int32_t> MarkedFields() const;
  // A left button in the name column or side heading of a row.
  void Click(int32_t row, bool down, bool ctrl, bool shift);

  // Moves the listed fields in front of `target`; nothing when the target is listed.
  void MoveFields(int32_t target, const std::vector<int32_t>& fields);
  // A new text field; its index.
  int32_t AddField(const KwString& name);
  // Deletes the marked fields (after asking); false when none was marked.
  bool DeleteMarked();
  // Renames a working field; false (with a beep) for an index outside the fields.
  bool RenameField(int32_t field, const KwString& name);
  // Column 1 toggles the display flag (one field per styling kind), column 2 the popup flag.
  void ToggleFlag(int32_t column, int32_t field);
  // Applies the working copy to the table; afterwards the copy stands for the table as it is
  // now, so a later application changes only what changed since.
  void ApplyToDb();

  // The font text " %s %d Point" with the face and the size in points.
  KwString FontText() const;

 private:
  void Redraw() {
    if (redraw) redraw();
  }
  VltDb* m_table = nullptr;
  std::unique_ptr<VltDb> m_copy;
  int32_t m_kind = 0;
  std::vector<int32_t> m_rows;
};

// Former position and mark of a working field.
int32_t& FormerPosition(class VltDbField& field);
