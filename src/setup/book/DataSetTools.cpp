/*
 * Guards the delete commands of a list and reopens a list without losing the user's place. The two
 * data set overloads wrap their Refresh call in a function and hand it to the general
 * RefreshDataSet, which notes the current cell, runs the reopening and then searches for that cell
 * again. The position has to be read before the reopening, because afterwards the view may stand
 * elsewhere.
 */
#include "setup/book/DataSetTools.h"

#include <QAbstractItemView>
#include <QChar>

#include "common/udmResources.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "platform/DialogService.h"
#include "ui/WaitCursor.h"

namespace talmaro {

bool ConfirmDelete(const QAbstractItemModel& dataSet, bool ask) {
  if (dataSet.rowCount() == 0) {
    // The text is two translated halves joined by a grave accent.
    MessageDlg(Translate(QStringLiteral("Don")) + QChar(0x60) + Translate(QStringLiteral("t exist data")),
               MsgDlgType::Warning, mbOK);
    return false;
  }
  if (!ask) return true;
  return MessageDlg(Translate(QStringLiteral("Are you sure to delete the selected item?")), MsgDlgType::Warning,
                    mbYesNo, mbNo) == mrYes;
}

void RefreshDataSet(QAbstractItemView& view, const std::function<void()>& reopen, bool keepByKey) {
  TWaitCursor wait;
  const QModelIndex current = view.currentIndex();
  const int row = current.isValid() ? current.row() : -1;
  const int column = current.isValid() ? current.column() : 0;
  QVariant key;
  if (keepByKey && current.isValid()) key = current.siblingAtColumn(0).data(Qt::EditRole);
  reopen();
  const QAbstractItemModel* model = view.model();
  if (!model) return;
  if (!key.isNull()) {
    // The search starts at row 0 and stops at the first hit, so of two rows with equal keys the
    // upper one is selected.
    const QModelIndexList hits = model->match(model->index(0, 0), Qt::EditRole, key, 1, Qt::MatchExactly);
    if (!hits.isEmpty()) {
      view.setCurrentIndex(hits.first().siblingAtColumn(column));
      return;
    }
  }
  // If row 4 was current and four rows remain (0 to 3), nothing is selected here.
  if (row >= 0 && row < model->rowCount()) view.setCurrentIndex(model->index(row, column));
}

void RefreshDataSet(TBookDataSet& dataSet, QAbstractItemView& view, bool keepByKey) {
  RefreshDataSet(
      view, [&dataSet] { dataSet.Refresh(); }, keepByKey);
}

void RefreshDataSet(TKernelDataSet& dataSet, QAbstractItemView& view, bool keepByKey) {
  RefreshDataSet(
      view, [&dataSet] { dataSet.Refresh(); }, keepByKey);
}

}  // namespace talmaro
