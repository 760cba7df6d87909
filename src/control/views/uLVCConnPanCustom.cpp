#include "control/views/uLVCConnPanCustom.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "common/udmResources.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

constexpr int kReadOnlyTypesPriority = 32;

}  // namespace

// --- the tables --------------------------------------------------------------------

void TConnPanCustom::LoadDefinition(const TPanelDefinition& definition) {
  *this = TConnPanCustom{};
  if (definition.Empty()) return;
  AutoSize = definition.ButtonAutosize();
  ButtonHeight = definition.TileHeight();
  Rows = definition.TilesPerRow();
  ButtonWidth = definition.TileWidth();
  Cols = definition.RowCount();
  LayerAutoSize = definition.LayerAutosize();
  int kind = 0, layer = 0;
  const QList<TPanelRow>& rows = definition.Rows();
  for (qsizetype n = 2; n < rows.size(); ++n) {
    const TPanelRow& r = rows[n];
    if (r.Field5 != TPanelDefinition::kLineRow) {
      kind = r.Field2;
      layer = r.Field3;
      Layers(kind == 1) << TCustomLayer{r.Field3, r.Field6};
    } else {
      Lines(kind == 1) << TCustomLine{layer, r.Field1, r.Field4, r.Field6};
    }
  }
}

void TConnPanCustom::SaveDefinition(TPanelDefinition& definition) const {
  definition.Clear();
  const int autosize = AutoSize ? TPanelDefinition::kAutosize : 0;
  const int layerAutosize = LayerAutoSize ? TPanelDefinition::kAutosize : 0;
  definition.Append({1, autosize, ButtonHeight, Rows, layerAutosize, {}});
  definition.Append({2, autosize, ButtonWidth, Cols, layerAutosize, {}});
  int n = 3;
  for (const bool input : {true, false}) {
    const int kind = input ? 1 : 2;
    for (const TCustomLayer& layer : input ? InLayers : OutLayers) {
      definition.Append({n++, kind, layer.IdLayer, 0, 0, layer.Name});
      for (int at : LinesOf(input, layer.IdLayer)) {
        const TCustomLine& line = (input ? InLines : OutLines)[at];
        definition.Append({n++, kind, line.IdLayer, line.IdLogicLine, TPanelDefinition::kLineRow, line.Name});
      }
    }
  }
}

QList<int> TConnPanCustom::LinesOf(bool input, int idLayer) const {
  QList<int> out;
  const QList<TCustomLine>& lines = input ? InLines : OutLines;
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].IdLayer == idLayer) out << i;
  return out;
}

int TConnPanCustom::AddLayer(bool input) {
  QList<TCustomLayer>& layers = Layers(input);
  const int id = layers.isEmpty() ? 1 : layers.back().IdLayer + 1;
  layers << TCustomLayer{id, QStringLiteral("LAYER %1").arg(id)};
  return id;
}

void TConnPanCustom::DeleteLayer(bool input, int idLayer) {
  Lines(input).removeIf([idLayer](const TCustomLine& l) { return l.IdLayer == idLayer; });
  Layers(input).removeIf([idLayer](const TCustomLayer& l) { return l.IdLayer == idLayer; });
}

bool TConnPanCustom::AddLine(bool input, int idLayer, int idLogicLine, const QString& name) {
  const QList<int> shown = LinesOf(input, idLayer);
  QList<TCustomLine>& lines = Lines(input);
  if (std::any_of(shown.begin(), shown.end(), [&](int at) { return lines[at].IdLogicLine == idLogicLine; }))
    return false;
  lines << TCustomLine{idLayer, static_cast<int>(shown.size()) + 1, idLogicLine,
                       name.left(TPanelDefinition::kNameLength)};
  return true;
}

bool TConnPanCustom::MoveLine(bool input, int idLayer, int shownRow, int delta) {
  const QList<int> shown = LinesOf(input, idLayer);
  const int other = shownRow + delta;
  if (shownRow < 0 || shownRow >= shown.size() || other < 0 || other >= shown.size()) return false;
  // A loaded line keeps its definition row as Pos and an added one gets the
  // layer's count + 1, so Pos alone does not tell the shown order: the two
  // lines trade places and the layer's lines are numbered as shown.
  QList<TCustomLine>& lines = Lines(input);
  std::swap(lines[shown[shownRow]], lines[shown[other]]);
  for (int n = 0; n < shown.size(); ++n) lines[shown[n]].Pos = n + 1;
  return true;
}

// --- the dialog ----------------------------------------------------------------------

TfmLVCConnPanCustom::TfmLVCConnPanCustom(TLvcSession& session, bool readOnlyTypes, QWidget* parent)
    : QDialog(parent), session_(session) {
  setObjectName(QStringLiteral("fmLVCConnPanCustom"));
  setWindowTitle(Translate(QStringLiteral("Connection Panel View Customize")));
  auto* layout = new QVBoxLayout(this);
  auto* pages = new QTabWidget(this);
  layout->addWidget(pages);

  auto* lines = new QWidget;
  pages->addTab(lines, Translate(QStringLiteral("Configuration Lines")));
  auto* linesLayout = new QVBoxLayout(lines);
  auto* sizes = new QGridLayout;
  auto spin = [&](const char* name, const char* caption, int from, int to, int row, int column) {
    auto* s = new QSpinBox(lines);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(from, to);
    sizes->addWidget(new QLabel(Translate(QString::fromUtf8(caption)), lines), row, column);
    sizes->addWidget(s, row, column + 1);
    return s;
  };
  edButtonHeight = spin("edButtonHeight", "Button Height :", 16, 100, 0, 0);
  edButtonWidth = spin("edButtonWidth", "Button Width :", 16, 250, 1, 0);
  edRows = spin("edRows", "Row Count :", 1, 10, 0, 2);
  edCols = spin("edCols", "Col Count :", 1, 25, 1, 2);
  ckAutoSize = new QCheckBox(Translate(QStringLiteral("Button\n\r Autosize")), lines);
  ckAutoSize->setObjectName(QStringLiteral("ckAutoSize"));
  ckLayer = new QCheckBox(Translate(QStringLiteral("Layer Autosize")), lines);
  ckLayer->setObjectName(QStringLiteral("ckLayer"));
  sizes->addWidget(ckAutoSize, 0, 4);
  sizes->addWidget(ckLayer, 1, 4);
  linesLayout->addLayout(sizes);

  auto side = [&](bool input) {
    const QString prefix = input ? QStringLiteral("In") : QStringLiteral("Out");
    auto* box = new QWidget(lines);
    auto* h = new QHBoxLayout(box);
    auto* caption = new QLabel(Translate(input ? QStringLiteral("INPUT") : QStringLiteral("OUTPUT")), box);
    h->addWidget(caption);
    // Each tool: its name, then the caption the operator reads.
    auto column = [&](QListWidget*& list, const QString& name, const QList<std::pair<QString, const char*>>& tools) {
      auto* v = new QVBoxLayout;
      auto* bar = new QHBoxLayout;
      QList<QToolButton*> made;
      for (const auto& [toolName, caption] : tools) {
        auto* b = new QToolButton(box);
        b->setObjectName(toolName);
        b->setText(Translate(QString::fromLatin1(caption)));
        bar->addWidget(b);
        made << b;
      }
      bar->addStretch();
      v->addLayout(bar);
      list = new QListWidget(box);
      list->setObjectName(name);
      v->addWidget(list);
      h->addLayout(v, 1);
      return made;
    };
    QListWidget*& layers = input ? cxLayerInputs : cxLayerOutputs;
    QListWidget*& lineList = input ? cxInputLines : cxOutputLines;
    const auto layerTools =
        column(layers, input ? QStringLiteral("cxLayerInputs") : QStringLiteral("cxLayerOutputs"),
               {{QStringLiteral("btAdd") + prefix + QStringLiteral("Layer"), "Add Layer"},
                {input ? QStringLiteral("btEditinLayer") : QStringLiteral("btEditOutLayer"), "Edit Layer"},
                {QStringLiteral("btDel") + prefix + QStringLiteral("Layer"), "Delete Layer"}});
    const auto lineTools = column(lineList, input ? QStringLiteral("cxInputLines") : QStringLiteral("cxOutputLines"),
                                  {{QStringLiteral("btAdd") + prefix + QStringLiteral("Lines"), "Add Lines"},
                                   {QStringLiteral("btEdit") + prefix + QStringLiteral("Lines"), "Edit Line"},
                                   {QStringLiteral("btDel") + prefix + QStringLiteral("Lines"), "Delete Line"},
                                   {QStringLiteral("btUp") + prefix + QStringLiteral("Lines"), "Up"},
                                   {QStringLiteral("btDown") + prefix + QStringLiteral("Lines"), "Down"}});
    connect(layerTools[0], &QToolButton::clicked, this, [this, input] { AddLayer(input); });
    connect(layerTools[1], &QToolButton::clicked, this, [this, input] { EditLayer(input); });
    connect(layerTools[2], &QToolButton::clicked, this, [this, input] { DeleteLayer(input); });
    connect(layers, &QListWidget::itemDoubleClicked, this, [this, input] { EditLayer(input); });
    connect(layers, &QListWidget::currentRowChanged, this, [this, input] { ShowLines(input); });
    connect(lineTools[0], &QToolButton::clicked, this, [this, input] { AddLines(input); });
    connect(lineTools[1], &QToolButton::clicked, this, [this, input] { EditLine(input); });
    connect(lineTools[2], &QToolButton::clicked, this, [this, input] { DeleteLine(input); });
    connect(lineTools[3], &QToolButton::clicked, this, [this, input] { MoveLine(input, -1); });
    connect(lineTools[4], &QToolButton::clicked, this, [this, input] { MoveLine(input, 1); });
    linesLayout->addWidget(box, 1);
  };
  side(true);
  side(false);

  auto* types = new QWidget;
  pages->addTab(types, Translate(QStringLiteral("Configuration Types")));
  auto* typesLayout = new QVBoxLayout(types);
  ConnTypes = new QSqlTableModel(this, session.Engine ? session.Engine->ConnBook() : QSqlDatabase());
  ConnTypes->setTable(QStringLiteral("ConnTypes"));
  ConnTypes->setEditStrategy(QSqlTableModel::OnFieldChange);
  if (!ConnTypes->select()) qCWarning(lcViews) << "connection types not read:" << ConnTypes->lastError().text();
  ConnTypes->setHeaderData(0, Qt::Horizontal, Translate(QStringLiteral("Id")));
  grTypes = new QTableView(types);
  grTypes->setObjectName(QStringLiteral("grTypes"));
  grTypes->setModel(ConnTypes);
  grTypes->setEditTriggers(readOnlyTypes ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
  typesLayout->addWidget(grTypes);
  if (!readOnlyTypes) {
    auto* bar = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("+"), types);
    add->setObjectName(QStringLiteral("btAddType"));
    auto* del = new QPushButton(QStringLiteral("-"), types);
    del->setObjectName(QStringLiteral("btDelType"));
    bar->addWidget(add);
    bar->addWidget(del);
    bar->addStretch();
    typesLayout->addLayout(bar);
    connect(add, &QPushButton::clicked, this, [this] {
      // The lowest positive id not yet used.
      QList<int> used;
      for (int r = 0; r < ConnTypes->rowCount(); ++r) used << ConnTypes->record(r).value(0).toInt();
      int id = 1;
      while (used.contains(id)) ++id;
      QSqlRecord rec = ConnTypes->record();
      rec.setValue(0, id);
      rec.setValue(1, Translate(QStringLiteral("Type %1")).arg(id));
      if (!ConnTypes->insertRecord(-1, rec))
        qCWarning(lcViews) << "connection type not added:" << ConnTypes->lastError().text();
    });
    connect(del, &QPushButton::clicked, this, [this] {
      const int row = grTypes->currentIndex().row();
      if (row >= 0 && ConnTypes->removeRow(row)) ConnTypes->select();
    });
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(Translate(QStringLiteral("OK")), this);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  auto* cancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  cancel->setObjectName(QStringLiteral("bbCancel"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TfmLVCConnPanCustom::BitBtn1Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  try {
    QSqlQuery q = OpenSql(session.Engine ? session.Engine->ConnBook() : QSqlDatabase(),
                          QStringLiteral("SELECT IdLogicLine, Name As LogicLine, ShortDisplayText FROM LogicLines"));
    while (q.next()) logicNames_[q.value(0).toInt()] = q.value(1).toString();
  } catch (const EDatabaseError& e) {
    qCWarning(lcViews) << "logic line names not read:" << e.Message();
  }
  SelectLogicLines = [this](bool input) {
    // The picker over the lines of the kind's types.
    QList<QPair<int, QString>> chosen;
    QDialog picker(this);
    picker.setWindowTitle(Translate(QStringLiteral("Logic Lines")));
    auto* v = new QVBoxLayout(&picker);
    auto* list = new QListWidget(&picker);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->addWidget(list);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &picker);
    v->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, &picker, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &picker, &QDialog::reject);
    const QString types = input ? QStringLiteral("1,3,4,5,8,9") : QStringLiteral("2,3,4,5,7,8");
    try {
      QSqlQuery q = OpenSql(session_.Engine->ConnBook(),
                            QStringLiteral("SELECT IdLogicLine, Name FROM LogicLines WHERE IdLogicLineType IN (") +
                                types + QStringLiteral(") ORDER BY Name"));
      while (q.next()) {
        auto* item = new QListWidgetItem(q.value(1).toString(), list);
        item->setData(Qt::UserRole, q.value(0).toInt());
      }
    } catch (const EDatabaseError& e) {
      qCWarning(lcViews) << "logic lines not read for the picker:" << e.Message();
    }
    if (picker.exec() == QDialog::Accepted)
      for (QListWidgetItem* item : list->selectedItems())
        chosen << qMakePair(item->data(Qt::UserRole).toInt(), item->text());
    return chosen;
  };
  resize(760, 560);
}

TfmLVCConnPanCustom::~TfmLVCConnPanCustom() = default;

QString TfmLVCConnPanCustom::LogicalName(int idLogicLine) const { return logicNames_.value(idLogicLine); }

void TfmLVCConnPanCustom::LoadDefinition(const TPanelDefinition& definition) {
  Model.LoadDefinition(definition);
  edButtonHeight->setValue(Model.ButtonHeight);
  edButtonWidth->setValue(Model.ButtonWidth);
  edRows->setValue(Model.Rows);
  edCols->setValue(Model.Cols);
  ckAutoSize->setChecked(Model.AutoSize);
  ckLayer->setChecked(Model.LayerAutoSize);
  ShowLayers(true, 0);
  ShowLayers(false, 0);
}

void TfmLVCConnPanCustom::SaveDefinition(TPanelDefinition& definition) {
  Model.ButtonHeight = edButtonHeight->value();
  Model.ButtonWidth = edButtonWidth->value();
  Model.Rows = edRows->value();
  Model.Cols = edCols->value();
  Model.AutoSize = ckAutoSize->isChecked();
  Model.LayerAutoSize = ckLayer->isChecked();
  Model.SaveDefinition(definition);
}

void TfmLVCConnPanCustom::BitBtn1Click() {
  ConnTypes->select();
  if (ConnTypes->rowCount() == 0) {
    MessageDlg(Translate(QStringLiteral("You must configurate Type Names! ")), MsgDlgType::Information, mbOK);
    return;
  }
  accept();
}

int TfmLVCConnPanCustom::CurrentLayer(bool input) const {
  const int row = LayerList(input)->currentRow();
  const QList<TCustomLayer>& layers = input ? Model.InLayers : Model.OutLayers;
  return row >= 0 && row < layers.size() ? layers[row].IdLayer : -1;
}

void TfmLVCConnPanCustom::ShowLayers(bool input, int current) {
  QListWidget* list = LayerList(input);
  const QSignalBlocker block(list);
  list->clear();
  for (const TCustomLayer& l : Model.Layers(input)) list->addItem(l.Name);
  if (list->count() > 0) list->setCurrentRow(std::clamp(current, 0, list->count() - 1));
  const bool any = list->count() > 0;
  const QString prefix = input ? QStringLiteral("In") : QStringLiteral("Out");
  for (const QString& name : QStringList{input ? QStringLiteral("btEditinLayer") : QStringLiteral("btEditOutLayer"),
                                         QStringLiteral("btDel") + prefix + QStringLiteral("Layer"),
                                         QStringLiteral("btAdd") + prefix + QStringLiteral("Lines")})
    if (auto* b = findChild<QToolButton*>(name)) b->setEnabled(any);
  ShowLines(input);
}

void TfmLVCConnPanCustom::ShowLines(bool input, int current) {
  QListWidget* list = LineList(input);
  list->clear();
  const int layer = CurrentLayer(input);
  for (int at : Model.LinesOf(input, layer)) {
    const TCustomLine& l = Model.Lines(input)[at];
    list->addItem(LogicalName(l.IdLogicLine) + QStringLiteral(" \u2014 ") + l.Name);
  }
  if (list->count() > 0) list->setCurrentRow(std::clamp(current, 0, list->count() - 1));
  const QString prefix = input ? QStringLiteral("In") : QStringLiteral("Out");
  for (const char* tool : {"btEdit", "btDel", "btUp", "btDown"})
    if (auto* b = findChild<QToolButton*>(QString(QString::fromLatin1(tool) + prefix + QStringLiteral("Lines"))))
      b->setEnabled(layer >= 0 && list->count() > 0);
}

void TfmLVCConnPanCustom::AddLayer(bool input) {
  Model.AddLayer(input);
  ShowLayers(input, static_cast<int>(Model.Layers(input).size()) - 1);
}

void TfmLVCConnPanCustom::EditLayer(bool input) {
  const int row = LayerList(input)->currentRow();
  if (row < 0) return;
  QString name = Model.Layers(input)[row].Name;
  if (!InputQuery(Translate(QStringLiteral("Layer")), Translate(QStringLiteral("Name")), name)) return;
  Model.Layers(input)[row].Name = name.left(TPanelDefinition::kNameLength);
  ShowLayers(input, row);
}

void TfmLVCConnPanCustom::DeleteLayer(bool input) {
  const int layer = CurrentLayer(input);
  if (layer < 0) return;
  Model.DeleteLayer(input, layer);
  ShowLayers(input, LayerList(input)->currentRow());
}

void TfmLVCConnPanCustom::AddLines(bool input) {
  const int layer = CurrentLayer(input);
  if (layer < 0 || !SelectLogicLines) return;
  for (const auto& [id, name] : SelectLogicLines(input)) Model.AddLine(input, layer, id, name);
  ShowLines(input, LineList(input)->count());
}

void TfmLVCConnPanCustom::EditLine(bool input) {
  const QList<int> shown = Model.LinesOf(input, CurrentLayer(input));
  const int row = LineList(input)->currentRow();
  if (row < 0 || row >= shown.size()) return;
  QString name = Model.Lines(input)[shown[row]].Name;
  if (!InputQuery(Translate(QStringLiteral("Layer")), Translate(QStringLiteral("Name")), name)) return;
  Model.Lines(input)[shown[row]].Name = name.left(TPanelDefinition::kNameLength);
  ShowLines(input, row);
}

void TfmLVCConnPanCustom::DeleteLine(bool input) {
  const QList<int> shown = Model.LinesOf(input, CurrentLayer(input));
  const int row = LineList(input)->currentRow();
  if (row < 0 || row >= shown.size()) return;
  Model.Lines(input).removeAt(shown[row]);
  ShowLines(input, row);
}

void TfmLVCConnPanCustom::MoveLine(bool input, int delta) {
  const int row = LineList(input)->currentRow();
  if (Model.MoveLine(input, CurrentLayer(input), row, delta)) ShowLines(input, row + delta);
}

bool ShowConnPanCustom(TLvcSession& session, TPanelDefinition& definition, int userPriority, QWidget* parent) {
  TfmLVCConnPanCustom dialog(session, userPriority >= kReadOnlyTypesPriority, parent);
  dialog.LoadDefinition(definition);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.SaveDefinition(definition);
  return true;
}

}  // namespace talmaro
