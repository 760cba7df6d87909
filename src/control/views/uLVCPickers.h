#pragma once
// The pickers of the operator program: a working-group combo, then a combo
// of the logic lines, salvos or macros of that group, filtered by what the
// logged-on user's access profiles allow. Each entry carries its object as
// item data: a TObjectID for lines and macros, a TSalvoAction for salvos.
// The entries also carry the priorities EnableByPriority reads
// (0: the fillers ask for none).

#include <QMetaType>
#include <QSqlDatabase>

class QComboBox;

namespace talmaro {

class TBookDataSet;
class TdmSecurity;

// What the fillers read: the security module whose logged-on user's
// profiles and operate test filter the rows, and the book connection the
// queries open on. A window takes it from its session (TLvcSession::Pickers).
struct TPickerSource {
  TdmSecurity* Security = nullptr;
  QSqlDatabase Book;
};

// The object behind a salvo entry: the salvo's take and release action
// numbers and a third integer the fillers set to 0.
struct TSalvoAction {
  TSalvoAction() = default;
  TSalvoAction(int takeId, int value, int releaseId) : TakeId(takeId), Value(value), ReleaseId(releaseId) {}
  static TSalvoAction Create(int takeId, int value, int releaseId) { return TSalvoAction(takeId, value, releaseId); }
  int TakeId = 0;
  int Value = 0;
  int ReleaseId = 0;
};

// One entry per row of Query: NAME with a TObjectID of the first column.
void FillComboFromQuery(const TPickerSource& source, QComboBox& combo, TBookDataSet& query);

// The logic lines of the group selected in GroupCombo (none without a
// selection) whose access profile is in the user's allowed list; only
// QRYINPUTLOGICLINES and QRYOUTPUTLOGICLINES add rows. Clear empties
// LineCombo first, so that two calls without it give one combo of inputs
// and outputs. The entry's id is the hardware id when HardwareIds, else
// IdLogicLine; with HardwareIds a line that has no hardware number yet (the
// configuration was not built since it was made) is left out, as no take can
// address it.
void FillLogicLineCombo(const TPickerSource& source, QComboBox* groupCombo, QComboBox& lineCombo, TBookDataSet& query,
                        bool clear, bool hardwareIds);

// The salvos of the selected group, each with a TSalvoAction. Rows of
// QRYSALVOSLVC are listed when their profile is allowed and the user's
// operate test accepts it; any other query lists every row.
void FillSalvoCombo(const TPickerSource& source, QComboBox* groupCombo, QComboBox& salvoCombo, TBookDataSet& query);

// The macros of the selected group, each with a TObjectID of the first
// column; rows of QRYMACROSLVC pass the same two tests as salvos.
void FillMacroCombo(const TPickerSource& source, QComboBox* groupCombo, QComboBox& macroCombo, TBookDataSet& query);

}  // namespace talmaro

Q_DECLARE_METATYPE(talmaro::TSalvoAction)
