#pragma once
// The preset list embedded in every DSP editor ("Preset Selection"): a grid
// of the names of one preset table whose current row loads into the editor
// at once, with "Save as", "Save" and "Delete".

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace talmaro {

class TBookDataSet;
class TdmBookSettings;

class TfmPreset : public QWidget {
 public:
  using LoadCallback = std::function<void(const QString& name, const QString& config)>;
  using SaveCallback = std::function<void(QString& config)>;

  // Moves the list into HostPanel and opens Table on the book connection of
  // Settings, the book's presets its saves and deletes go to (null: the
  // list only shows and loads, and refuses those, logged). Raises
  // EDspEditError "Bad function call" when the panel or table is missing.
  TfmPreset(QWidget* hostPanel, TdmBookSettings* settings, TBookDataSet* table);
  ~TfmPreset() override;

  void SetCallbacks(LoadCallback load, SaveCallback save);
  TBookDataSet* Table() const { return table_; }

  // Hands the current row's Name and DSPConfig to the load callback.
  void LoadPreset();
  // Makes Row the current row (the grid follows) and loads it.
  void SelectRow(int row);
  int CurrentRow() const;

  // "Save as": a new preset from the boxes and the editor's text.
  void btSaveClick();
  // "Save": overwrites the current preset after a question.
  void btEditClick();
  // "Delete": deletes the current preset after a question.
  void btDeleteClick();

  QTableView* cxGrid1 = nullptr;
  QLineEdit* edName = nullptr;
  QLineEdit* edDescription = nullptr;
  QPushButton* btSave = nullptr;
  QPushButton* btEdit = nullptr;
  QPushButton* btDelete = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Another row became current, or the rows were read again.
  void DataChange();
  // The name and description are given, else says which is missing.
  bool CheckEntry();
  // The editor's text to store; false (logged) without the book's settings.
  bool TakeEditorText(QString& config);
  void ShowRows();

  TdmBookSettings* settings_;
  TBookDataSet* table_;
  LoadCallback load_;
  SaveCallback save_;
};

}  // namespace talmaro
