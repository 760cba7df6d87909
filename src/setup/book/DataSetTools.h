#pragma once
// Two small helpers of the setup program's lists: the question before an
// item of a list is deleted, and reopening a list's data set without losing
// the row the user stood on.

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;

namespace talmaro {

class TBookDataSet;
class TKernelDataSet;

// Before deleting the current item of DataSet: false with a warning when the
// list is empty; otherwise true, after asking first when Ask is set (true
// on Yes).
bool ConfirmDelete(const QAbstractItemModel& dataSet, bool ask);

// Reopens the rows View shows (Reopen) under the hourglass and puts View
// back on the row it stood on: with KeepByKey on the row whose first column
// holds the value it had, failing that (or without KeepByKey) on the same
// row number while there is one. Errors of Reopen pass to the caller with
// the cursor restored.
void RefreshDataSet(QAbstractItemView& view, const std::function<void()>& reopen, bool keepByKey);
void RefreshDataSet(TBookDataSet& dataSet, QAbstractItemView& view, bool keepByKey);
void RefreshDataSet(TKernelDataSet& dataSet, QAbstractItemView& view, bool keepByKey);

}  // namespace talmaro
