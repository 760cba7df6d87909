#include "setup/shell/uPrintRACK.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/SetupLog.h"

namespace talmaro {

namespace {

// The printable section of every page, from 0.75 down: its top holds the
// header line, set on the frame drawing's top.
constexpr double kLeft = 0.4;
constexpr double kRight = 10.41;
constexpr double kBottom = 7.75;
// The page: 11.5 by 8.5 inches, landscape.
constexpr double kPageWidth = 11.5;
constexpr double kPageHeight = 8.5;
// The top of the frame drawing.
constexpr double kFrameTop = 0.9;
// What a text in a slot's cell or a card's box may take of its 0.4.
constexpr double kCellRoom = 0.36;
// Where a line's name is written on an audio card's page, right of the pin
// labels, and the most it may take before the labels' column.
constexpr double kNameX = 3.73;
constexpr double kNameRoom = 6.9 - 0.3 - kNameX;

// The smallest size a text is shrunk to so that it fits its room.
constexpr double kSmallestPoints = 4.0;

const QString kTimes = QStringLiteral("Times New Roman");
const QString kArial = QStringLiteral("Arial");

// Families that show nothing below the card box but the box itself.
bool PlainCard(int model) {
  switch (model) {
    case 8:
    case 9:
    case 10:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 24:
    case 113:
      return true;
    default:
      return false;
  }
}

bool MadiFamily(int model) { return model == 11 || model == 12 || model == 225 || model == 226; }

// The order group of a card on a transport page.
int TdmOrder(int model) {
  switch (model) {
    case 2:
    case 6:
    case 7:
    case 15:
    case 17:
      return 1;
    case 1:
    case 3:
    case 4:
    case 5:
    case 16:
    case 243:
      return 2;
    case 11:
    case 12:
    case 13:
    case 14:
    case 24:
    case 113:
      return 4;
    default:
      return 3;
  }
}

}  // namespace

// Drawing in inches on a page, texts by their baseline. What is drawn is
// also told to Layout, when set, as ink boxes and lines.
struct TfmPrintRACK::TCanvas {
  TCanvas(QPainter& painter, double resolution) : p(painter), dpi(resolution) { Font(kArial, 8); }
  QPainter& p;
  double dpi;
  TPrintedPage* layout = nullptr;
  // Fonts and their measures, made once per report: every page uses the
  // same few.
  struct TFont {
    QFont font;
    QFontMetricsF metrics;
  };
  std::map<std::tuple<QString, double, bool>, TFont> fonts;
  const TFont* current = nullptr;
  QString family;
  double size = 0;
  bool bold = false;

  QPointF P(double x, double y) const { return {x * dpi, y * dpi}; }
  QRectF R(double x1, double y1, double x2, double y2) const { return QRectF(P(x1, y1), P(x2, y2)); }
  void Font(const QString& f, double points, bool isBold = false) {
    auto it = fonts.find({f, points, isBold});
    if (it == fonts.end()) {
      QFont font(f);
      font.setPointSizeF(points);
      font.setBold(isBold);
      it = fonts.emplace(std::make_tuple(f, points, isBold), TFont{font, QFontMetricsF(font, p.device())}).first;
    }
    current = &it->second;
    family = f;
    size = points;
    bold = isBold;
    p.setFont(current->font);
  }
  // The current font, or a smaller one of the same face down to 4 points,
  // in which Text is at most Room wide.
  void FitFont(const QString& text, double room) {
    const QString f = family;
    const bool b = bold;
    for (double points = size; Width(text) > room && points > kSmallestPoints;) {
      points = std::max(points - 0.5, kSmallestPoints);
      Font(f, points, b);
    }
  }
  // Text in the current font or a smaller one, within Room; a text too wide
  // even at 4 points loses its end to an ellipsis.
  QString Fitted(const QString& text, double room) {
    FitFont(text, room);
    if (Width(text) <= room) return text;
    return current->metrics.elidedText(text, Qt::ElideRight, room * dpi);
  }
  double LineHeight() const { return current->metrics.height() / dpi; }
  double Descent() const { return current->metrics.descent() / dpi; }
  double Width(const QString& text) const { return current->metrics.horizontalAdvance(text) / dpi; }
  // The ink of Text written from the baseline point (X, Y), in inches.
  QRectF Ink(double x, double y, const QString& text) const {
    const QRectF r = current->metrics.tightBoundingRect(text);
    return QRectF(x + r.left() / dpi, y + r.top() / dpi, r.width() / dpi, r.height() / dpi);
  }
  // The band between two lines (a box's edges, a cell's) that the next
  // texts keep their ink within: the baselines are where the layout puts
  // them in a face of DejaVu's measures, and a face whose ink stands
  // higher or lower (the one "Arial" resolves to on the machine) has its
  // text moved as far as it must be to clear the band's edges.
  double bandTop = 0, bandBottom = 0;
  void Band(double top, double bottom) {
    bandTop = top;
    bandBottom = bottom;
  }
  void NoBand() { bandTop = bandBottom = 0; }
  double Kept(double y, const QString& text) const {
    if (bandBottom <= bandTop) return y;
    constexpr double kClear = 0.01;
    const QRectF ink = Ink(0, 0, text);
    if (ink.isEmpty()) return y;
    // Too tall for the band: in its middle.
    if (ink.height() > bandBottom - bandTop - 2 * kClear) return (bandTop + bandBottom - ink.top() - ink.bottom()) / 2;
    return std::clamp(y, bandTop + kClear - ink.top(), bandBottom - kClear - ink.bottom());
  }
  void Text(double x, double y, const QString& text) {
    y = Kept(y, text);
    p.drawText(P(x, y), text);
    if (layout && !text.trimmed().isEmpty()) layout->Texts.push_back({text, Ink(x, y, text)});
  }
  void Left(double x, double y, const QString& text) { Text(x, y, text); }
  void Center(double x, double y, const QString& text) { Text(x - Width(text) / 2, y, text); }
  void Right(double x, double y, const QString& text) { Text(x - Width(text), y, text); }
  // Turned a quarter clockwise, reading downwards from Y, centred across X.
  void Down(double x, double y, const QString& text) {
    const double ascent = current->metrics.ascent() / dpi;
    p.save();
    p.translate(P(x - ascent / 2, y));
    p.rotate(90);
    p.drawText(QPointF(0, 0), text);
    p.restore();
    if (layout && !text.trimmed().isEmpty()) {
      // Along the text is down the page; below its baseline is to the left.
      const QRectF r = Ink(0, 0, text);
      layout->Texts.push_back({text, QRectF(QPointF(x - ascent / 2 - r.bottom(), y + r.left()),
                                            QPointF(x - ascent / 2 - r.top(), y + r.right()))});
    }
  }
  void Segment(double x1, double y1, double x2, double y2) {
    if (layout) layout->Lines.emplace_back(x1, y1, x2, y2);
  }
  void Edges(double x1, double y1, double x2, double y2) {
    Segment(x1, y1, x2, y1);
    Segment(x2, y1, x2, y2);
    Segment(x2, y2, x1, y2);
    Segment(x1, y2, x1, y1);
  }
  void Box(double x1, double y1, double x2, double y2) {
    p.drawRect(R(x1, y1, x2, y2));
    Edges(x1, y1, x2, y2);
  }
  void RoundBox(double x1, double y1, double x2, double y2) {
    p.drawRoundedRect(R(x1, y1, x2, y2), 0.05 * dpi, 0.05 * dpi);
    Edges(x1, y1, x2, y2);
  }
  void Line(double x1, double y1, double x2, double y2) {
    p.drawLine(P(x1, y1), P(x2, y2));
    Segment(x1, y1, x2, y2);
  }
  void Path(std::initializer_list<QPointF> points) {
    QPolygonF poly;
    for (const QPointF& q : points) poly << P(q.x(), q.y());
    p.drawPolyline(poly);
    for (auto it = points.begin(); it != points.end() && std::next(it) != points.end(); ++it)
      Segment(it->x(), it->y(), std::next(it)->x(), std::next(it)->y());
  }
  void Dot(double x, double y, double r, bool filled) {
    p.save();
    if (filled) p.setBrush(Qt::black);
    p.drawEllipse(P(x, y), r * dpi, r * dpi);
    p.restore();
    Edges(x - r, y - r, x + r, y + r);
  }
};

QString PrintoutName(const QStringList& frames, const QString& book) {
  QString name =
      (frames.size() == 1 ? QStringLiteral("Frame ") : QStringLiteral("Frames ")) + frames.join(QStringLiteral(", "));
  if (!book.trimmed().isEmpty()) name += QStringLiteral(" - ") + book.trimmed();
  // A file name holds none of these; a dot would be taken for the start of
  // an extension.
  static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|.\\x00-\\x1f]"));
  return name.replace(unfit, QStringLiteral("_")).simplified();
}

TfmPrintRACK::TfmPrintRACK(TdmSQLEngine& engine, QObject* owner) : QObject(owner), engine_(engine) {
  setObjectName(QStringLiteral("fmPrintRACK"));
}

TfmPrintRACK::~TfmPrintRACK() { FormClose(); }

void TfmPrintRACK::FormClose() {
  boards_.clear();
  rack_ = TPrintRack();
}

// --- running the report -----------------------------------------------------------------------

QString TfmPrintRACK::DocumentName() const {
  QStringList frames;
  QString book;
  try {
    QSqlQuery q = OpenSql(engine_.ConnKernel(), QStringLiteral("SELECT NAME FROM Rack ORDER BY NAME"));
    while (q.next()) frames << q.value(0).toString().trimmed();
    if (engine_.OpenBookId >= 0)
      book = SqlValue(engine_.ConnKernel(), QStringLiteral("SELECT NAME FROM Books WHERE IdBook = ?"),
                      {engine_.OpenBookId})
                 .toString();
  } catch (const EDatabaseError& e) {
    // The name only serves the user; the printout itself says what failed.
    qCWarning(lcSetup) << "the printout's name could not be read:" << e.Message();
  }
  return PrintoutName(frames, book);
}

bool TfmPrintRACK::Draw(const std::function<void()>& job) {
  lastError_.clear();
  try {
    job();
    return true;
  } catch (const EDatabaseError& e) {
    lastError_ = e.Message();
  } catch (const std::exception& e) {
    lastError_ = ExceptionText(e);
  }
  qCWarning(lcSetup) << "the frames were not printed:" << lastError_;
  return false;
}

bool TfmPrintRACK::PrintToPdf(const QString& fileName) {
  return Draw([&] {
           QPdfWriter writer(fileName);
           writer.setTitle(DocumentName());
           writer.setCreator(QStringLiteral("Talmaro"));
           writer.setResolution(600);
           writer.setPageLayout(QPageLayout(QPageSize(QSizeF(kPageHeight, kPageWidth), QPageSize::Inch),
                                            QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
           RvSystemPrint(writer);
           // The file is written when the writer goes; a file that cannot be
           // written shows only now.
         }) &&
         [&] {
           if (QFileInfo(fileName).isFile() && QFileInfo(fileName).size() > 0) return true;
           lastError_ = Translate(QStringLiteral("Cannot write the file %1.")).arg(fileName);
           qCWarning(lcSetup) << "the frames were not printed:" << lastError_;
           return false;
         }();
}

bool TfmPrintRACK::PrintToPrinter(QPrinter& printer) {
  return Draw([&] {
    printer.setDocName(QString::fromLatin1(kPrintJobTitle));
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Landscape);
    RvSystemPrint(printer);
  });
}

namespace {

// The preview's "Fit width" and "Fit page" buttons released: the preview
// shows its own zoom, not a fitting, and a button shown pressed would say
// otherwise. Their group, which keeps one pressed, lets it go for the
// moment; the user's next press presses one again.
void ReleaseFitButtons(const QPrintPreviewWidget& view) {
  int released = 0;
  for (QAction* a : view.window()->findChildren<QAction*>()) {
    const QString text = a->text().remove(QLatin1Char('&'));
    if (!a->isCheckable() || (text != QStringLiteral("Fit width") && text != QStringLiteral("Fit page"))) continue;
    QActionGroup* group = a->actionGroup();
    const auto policy = group ? group->exclusionPolicy() : QActionGroup::ExclusionPolicy::None;
    if (group) group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    a->setChecked(false);
    if (group) group->setExclusionPolicy(policy);
    ++released;
  }
  if (released == 0) qCWarning(lcSetup) << "the report preview has no fitting buttons to release";
}

// Keeps a print preview at the top left of its first page while it opens:
// the preview makes its pages again as it is shown, and the window grows
// as it is maximised, each of which would scroll the view. Once the user
// scrolls, the view is the user's.
class TFirstPageTop : public QObject {
 public:
  explicit TFirstPageTop(QPrintPreviewWidget& view) : QObject(&view), view_(view) {
    pages_ = view.findChild<QAbstractScrollArea*>();
    if (!pages_) return;
    pages_->installEventFilter(this);
    pages_->viewport()->installEventFilter(this);
    for (QScrollBar* bar : {pages_->verticalScrollBar(), pages_->horizontalScrollBar()})
      connect(bar, &QAbstractSlider::actionTriggered, this, [this] { pinned_ = false; });
  }
  // Scrolls to the top left of the first page and keeps it there.
  void Show() {
    view_.setCurrentPage(1);
    if (!pages_) return;
    pages_->verticalScrollBar()->setValue(pages_->verticalScrollBar()->minimum());
    pages_->horizontalScrollBar()->setValue(pages_->horizontalScrollBar()->minimum());
    pinned_ = true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
        // After the view has taken its new size.
        if (pinned_ && watched == pages_)
          QTimer::singleShot(0, this, [this] {
            if (pinned_) Show();
          });
        break;
      case QEvent::MouseButtonPress:
      case QEvent::Wheel:
      case QEvent::KeyPress:
        pinned_ = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QPrintPreviewWidget& view_;
  QAbstractScrollArea* pages_ = nullptr;
  bool pinned_ = false;
};

}  // namespace

bool TfmPrintRACK::Execute(QWidget* parent) {
  // The printer's own resolution: a page printed from the preview is laid
  // out as finely as the printout itself, not on the screen's grid.
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(QString::fromLatin1(kPrintJobTitle));
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle(Translate(QStringLiteral("Report Preview")));
  QProgressDialog status(parent);
  status.setWindowTitle(Translate(QStringLiteral("Report Status")));
  status.setCancelButton(nullptr);
  status.setMinimumDuration(500);
  status.setRange(0, 0);
  status.reset();
  const std::function<void(int)> outer = OnPage;
  OnPage = [&](int page) {
    status.setLabelText(Translate(QStringLiteral("Generating page %1")).arg(page));
    status.setValue(0);
    if (outer) outer(page);
  };
  bool ok = true;
  QString error;
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* target) {
    if (!PrintToPrinter(*target)) {
      ok = false;
      error = lastError_;
    }
    status.reset();
  });
  // Opened maximised at 75.4 % of the page's size, once its pages are
  // made (the preview fits them to its window until then), at the top of
  // the first page.
  if (auto* view = preview.findChild<QPrintPreviewWidget*>()) {
    auto* top = new TFirstPageTop(*view);
    auto zoomed = std::make_shared<bool>(false);
    connect(view, &QPrintPreviewWidget::previewChanged, &preview, [view, zoomed, top] {
      if (view->pageCount() == 0) return;
      if (!*zoomed) {
        *zoomed = true;
        view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        view->setZoomFactor(kPreviewZoom);
        ReleaseFitButtons(*view);
      }
      top->Show();
    });
  } else {
    qCWarning(lcSetup) << "the report preview has no page view: its zoom is left as it opens";
  }
  preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
  preview.exec();
  OnPage = outer;
  lastError_ = error;
  return ok;
}

void TfmPrintRACK::RvSystemPrint(QPagedPaintDevice& device) {
  pages_ = 0;
  QPainter painter;
  if (!painter.begin(&device))
    throw std::runtime_error(Translate(QStringLiteral("The printer cannot be used.")).toStdString());
  TCanvas canvas(painter, double(device.logicalDpiX()));
  device_ = &device;
  canvas_ = &canvas;
  struct TEnd {
    TfmPrintRACK* self;
    QPainter& p;
    ~TEnd() {
      self->canvas_ = nullptr;
      self->device_ = nullptr;
      if (p.isActive()) p.end();
    }
  } end{this, painter};
  painter.setPen(QPen(Qt::black, 0));
  if (Layout) Layout->clear();
  QSqlQuery racks =
      OpenSql(engine_.ConnKernel(), QStringLiteral("SELECT IDRACK, NAME, IP1, IP2, ClusterIP FROM Rack ORDER BY NAME"));
  while (racks.next()) {
    TPrintRack rack;
    rack.IdRack = racks.value(0).toInt();
    rack.Name = racks.value(1).toString();
    rack.IP1 = racks.value(2).toString();
    rack.IP2 = racks.value(3).toString();
    rack.ClusterIP = racks.value(4).toString();
    SelectFrame(rack);
    PrintFrame();
  }
  if (!painter.end())
    throw std::runtime_error(Translate(QStringLiteral("The printout could not be finished.")).toStdString());
}

void TfmPrintRACK::SelectFrame(const TPrintRack& rack) {
  rack_ = rack;
  boards_.clear();
  QSqlQuery q = OpenSql(
      engine_.ConnBook(),
      QStringLiteral(
          "SELECT B.IdBoard, B.RackSlot, B.BoardModel, BM.Model, BM.NumInputs, BM.NumOutputs, BM.NumSlots, "
          "BM.NumGPI, BM.NumGPO, B.Backup FROM Board B, BoardModel BM "
          "WHERE B.IdRack = ? AND B.BoardModel = BM.IdBoardModel "
          "AND (BM.NumInputs <> 0 OR BM.NumOutputs <> 0 OR BM.IdBoardModel IN (16, 15, 30, 13, 14, 24, 113, 17)) "
          "ORDER BY B.RackSlot, B.IdBoard"),
      {rack.IdRack});
  while (q.next()) {
    TPrintBoard b;
    b.IdBoard = q.value(0).toInt();
    b.RackSlot = q.value(1).toInt();
    b.BoardModel = q.value(2).toInt();
    b.Model = q.value(3).toString();
    b.NumInputs = q.value(4).toInt();
    b.NumOutputs = q.value(5).toInt();
    b.NumSlots = q.value(6).toInt();
    b.NumGPI = q.value(7).toInt();
    b.NumGPO = q.value(8).toInt();
    b.Backup = q.value(9).toInt() != 0;
    boards_.push_back(b);
  }
}

void TfmPrintRACK::PrintFrame() {
  for (TSlotType& s : slots_) s = TSlotType();
  for (int n = 22; n <= 24; ++n) slots_[n].DoubleWidth = true;
  for (const TPrintBoard& b : boards_) {
    if (b.RackSlot < 1 || b.RackSlot > 21) continue;
    TSlotType& s = slots_[b.RackSlot];
    s.Model = b.Model;
    s.DoubleWidth = b.NumSlots == 2 && b.RackSlot != 21;
    s.HasInputs = b.NumInputs > 0;
    s.HasOutputs = b.NumOutputs > 0;
  }
  const int before = pages_;
  for (const TPrintBoard& b : boards_) {
    if (b.Backup) continue;
    const TCardPages family = CardPagesFor(b.BoardModel, TransportMode(b));
    switch (family) {
      case TCardPages::Audio:
      case TCardPages::Controller:
        PrintAudioPage(b);
        break;
      case TCardPages::Transport:
        PrintTransportPage(b);
        break;
      default:
        PrintListPages(family, b);
        break;
    }
  }
  // A frame without cards to list still shows its drawing.
  if (pages_ == before) BeginPage();
}

void TfmPrintRACK::BeginPage() {
  if (pages_ > 0 && !device_->newPage())
    throw std::runtime_error(Translate(QStringLiteral("A new page could not be started.")).toStdString());
  ++pages_;
  if (Layout) {
    Layout->emplace_back();
    canvas_->layout = &Layout->back();
  }
  if (OnPage) OnPage(pages_);
  DrawPageHeader();
}

int TfmPrintRACK::DrawingPosition(const TPrintBoard& board) const {
  if (board.BoardModel != 30) return board.RackSlot;
  // The first controller of the frame at position 22, any further at 24.
  int count = 0;
  for (const TPrintBoard& b : boards_) {
    if (b.BoardModel != 30) continue;
    ++count;
    if (b.IdBoard == board.IdBoard) break;
  }
  return count <= 1 ? 22 : 24;
}

double TfmPrintRACK::MarksRight(const TPrintBoard& board) const {
  const int position = DrawingPosition(board);
  const bool wide = position >= 1 && position <= 24 && slots_[position].DoubleWidth;
  // A controller's marks stand under its card: the rest of its position
  // holds the turned "CONTROLLER" and its address.
  return PositionLeft(position, wide) + (wide && position <= 21 ? 0.8 : 0.4);
}

double TfmPrintRACK::MarkX(const TPrintBoard& board) const { return MarksRight(board) - 0.07; }

// --- the frame page ---------------------------------------------------------------------------

void TfmPrintRACK::DrawPageHeader() {
  TCanvas& c = *canvas_;
  c.Font(kTimes, 10);
  // On its own line above the frame drawing, clear of the drawing's top.
  const double header = kFrameTop - c.Descent() - 0.03;
  if (PrintFrameHeader)
    c.Left(kLeft, header,
           Translate(QStringLiteral("FRAME NAME")) +
               QStringLiteral(": %1      IP: %2").arg(rack_.Name, FrameAddress(rack_.IP1, rack_.ClusterIP)));
  c.Right(kRight, header, QStringLiteral("Talmaro"));
  c.Font(kTimes, 8);
  const double footer = kBottom - c.Descent();
  c.Left(kLeft, footer, QStringLiteral("%1 %2").arg(Translate(QStringLiteral("Page"))).arg(pages_));
  c.Right(kRight, footer,
          QStringLiteral("%1 %2").arg(Translate(QStringLiteral("Date")),
                                      QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
  c.Font(kArial, 8);
  DrawSlots();
  for (const TPrintBoard& b : boards_)
    if (b.RackSlot != 43 && b.RackSlot != 44) DrawCardInSlot(b);
}

void TfmPrintRACK::DrawSlots() {
  TCanvas& c = *canvas_;
  const double lh = c.LineHeight();
  for (int n = 1; n <= 24; ++n) {
    const bool wide = slots_[n].DoubleWidth;
    const double left = PositionLeft(n, wide);
    c.Box(left, kFrameTop, left + (wide ? 0.8 : 0.4), 2.4);
    c.Box(left, kFrameTop, left + 0.4, 1.2);
    // The word in the cell's upper half, the number in its lower.
    c.Band(kFrameTop, 1.05);
    c.Center(left + 0.2, lh + 0.91, QStringLiteral("SLOT"));
    // The two numbers of a double position fill the cell: smaller when the
    // font would take more.
    const QString number = wide ? QStringLiteral("%1/%2").arg(n + 1).arg(n) : QString::number(n);
    c.FitFont(number, kCellRoom);
    c.Band(1.05, 1.2);
    c.Center(left + 0.2, lh + 1.05, number);
    c.NoBand();
    c.Font(kArial, 8);
    if (n > 21) {
      c.Down(left + 0.6, 1.4, QStringLiteral("CONTROLLER"));
      c.Down(left + 0.75, 1.4, QStringLiteral("IP:") + (n == 22 ? rack_.IP1 : rack_.IP2));
    }
    if (wide) ++n;
  }
}

void TfmPrintRACK::DrawCardInSlot(const TPrintBoard& board) {
  const int position = DrawingPosition(board);
  if (position < 1 || position > 24) return;
  TCanvas& c = *canvas_;
  const bool wide = slots_[position].DoubleWidth;
  const double left = PositionLeft(position, wide);
  const double right = MarksRight(board);
  c.Font(kArial, 8);
  c.Box(left, 1.2, left + 0.4, 1.58);
  // The box's three texts, each in a third of it.
  constexpr double kThird = (1.58 - 1.2) / 3;
  c.Band(1.2, 1.2 + kThird);
  c.Center(left + 0.2, c.LineHeight() + 1.22, QStringLiteral("CARD"));
  c.Font(kArial, 7);
  const double lh = c.LineHeight();
  // The model code and the label within the card's box.
  int third = 1;
  for (const auto& [text, y] :
       {std::make_pair(board.Model.mid(2), lh + 1.34), std::make_pair(CardLabel(board.BoardModel), lh + 1.46)}) {
    c.Band(1.2 + kThird * third, 1.2 + kThird * (third + 1));
    ++third;
    c.Center(left + 0.2, y, c.Fitted(text, kCellRoom));
    c.Font(kArial, 7);
  }
  c.NoBand();
  // Turned words under the card end above the frame's bottom.
  const auto under = [&c](double x, const QString& text) {
    c.Font(kArial, 7);
    c.Down(x, 2.0, c.Fitted(text, 2.4 - 2.0 - 0.03));
  };
  if (board.Backup) {
    under(left + 0.2, QStringLiteral("BACKUP"));
  } else if (MadiFamily(board.BoardModel)) {
    under(left + 0.12, QStringLiteral("COAXIAL"));
    under(left + 0.28, QStringLiteral("OPTICAL"));
  } else if (!PlainCard(board.BoardModel)) {
    // Under the box, above the marks' numbers.
    c.Band(1.58, 1.76);
    c.Center(left + 0.2, lh + 1.62, QStringLiteral("Rj-45"));
    c.NoBand();
    const bool shown[4] = {board.NumInputs > 0, board.NumOutputs > 0, true, true};
    for (int k = 0; k < 4; ++k) {
      if (!shown[k]) continue;
      const double y = 1.8 + 0.16 * k;
      c.Dot(right - 0.07, y, 0.03, k < 2);
      c.Font(kArial, 7, k < 2);
      c.Right(right - 0.12, y + 0.04, QString::number(k + 1));
    }
    c.Font(kArial, 7);
  }
  c.Font(kArial, 8);
}

// --- audio cards and controllers --------------------------------------------------------------

void TfmPrintRACK::PrintAudioPage(const TPrintBoard& board) {
  BeginPage();
  if (board.BoardModel != 30) {
    if (board.NumInputs > 0) DrawConnectorBlock(board, false);
    if (board.NumOutputs > 0) DrawConnectorBlock(board, true);
    DrawLineEntries(AudioRows(board, Lines(board)));
  }
  if (board.NumGPI > 0 || board.NumGPO > 0) DrawGpioBlocks(board);
}

void TfmPrintRACK::DrawConnectorBlock(const TPrintBoard& board, bool out) {
  TCanvas& c = *canvas_;
  const double start = out ? 5.0 : 3.0;
  // From the card's mark 1 (IN) or 2 (OUT) down and left to the block.
  const double mx = MarkX(board);
  const double my = out ? 1.96 : 1.8;
  const double lane = out ? 0.5 : 0.7;
  const double turn = out ? 2.6 : 2.5;
  c.Path({{mx, my}, {mx, turn}, {lane, turn}, {lane, start + 0.35}, {1.5, start + 0.35}});
  c.Box(1.5, start - 0.05, 3.5, start + 1.85);
  c.RoundBox(1.7, start + 0.1, 2.3, start + 0.55);
  c.Font(kArial, 9, true);
  const QString word = out ? QStringLiteral("OUT") : QStringLiteral("IN");
  c.Band(start + 0.1, start + 0.55);
  c.Center(2.0, start + 0.38, word);
  c.NoBand();
  c.Font(kArial, 7);
  const auto pin = [](int n) { return QStringLiteral("[ %1 ]").arg(n); };
  if (board.BoardModel == 8) {
    for (int r = 1; r <= 4; ++r) c.Left(3.1, start + 0.5 * (r - 1) + 0.2, pin(r));
  } else if (board.BoardModel == 9 || board.BoardModel == 10) {
    for (int r = 1; r <= 4; ++r) {
      c.Left(3.1, start + 0.5 * (r - 1) + 0.13, pin(2 * r - 1));
      c.Left(3.1, start + 0.5 * (r - 1) + 0.31, pin(2 * r));
    }
  } else {
    c.Center(2.0, start + 0.75, QStringLiteral("Rj-45"));
    c.Font(kArial, 8, true);
    c.Center(2.0, start + 0.92, out ? QStringLiteral("2") : QStringLiteral("1"));
    c.Font(kArial, 7);
    static const int pins[4][2] = {{1, 2}, {7, 8}, {3, 6}, {4, 5}};
    for (int r = 1; r <= 4; ++r) {
      const double y = start + 0.5 * (r - 1);
      c.Box(2.5, y, 3.5, y + 0.3);
      c.Band(y, y + 0.3);
      c.Left(2.55, y + 0.19, QStringLiteral("PAIR"));
      c.Band(y, y + 0.15);
      c.Right(3.42, y + 0.12, pin(pins[r - 1][0]));
      c.Band(y + 0.15, y + 0.3);
      c.Right(3.42, y + 0.26, pin(pins[r - 1][1]));
      c.NoBand();
    }
  }
}

void TfmPrintRACK::DrawLineEntries(const std::vector<TAudioRow>& rows) {
  TCanvas& c = *canvas_;
  c.Font(kArial, 8);
  for (size_t i = 0; i < rows.size(); ++i) {
    const TAudioRow& row = rows[i];
    const double top = (row.Block == 1 ? 5.0 : 3.0) + 0.5 * (row.Row - 1) + (row.Lower ? 0.18 : 0.0);
    // The name's box starts clear of the pins at its left and grows to the
    // right with a long name: the line to the label leaves from its end.
    c.Font(kArial, 8);
    const QString name = c.Fitted(row.Name, kNameRoom);
    const double end = std::max(4.2, kNameX + c.Width(name) + 0.05);
    c.Box(kNameX - 0.05, top, end, top + 0.16);
    c.Band(top, top + 0.16);
    c.Left(kNameX, top + 0.13, name);
    c.NoBand();
    if (row.Label.isEmpty()) {
      // Joined to the label it shares with the line above.
      c.Line(end, top + 0.08, 6.9, top - 0.02);
      continue;
    }
    const double bottom = row.PairLabel ? top + 0.34 : top + 0.16;
    c.Line(end, top + 0.08, 6.9, row.PairLabel ? top + 0.17 : top + 0.08);
    c.RoundBox(6.9, top, kRight, bottom);
    c.Font(kArial, 8);
    c.Band(top, bottom);
    c.Left(6.93, (top + bottom) / 2 + 0.05, c.Fitted(row.Label, kRight - 6.93 - 0.03));
    c.NoBand();
  }
  c.Font(kArial, 8);
}

void TfmPrintRACK::DrawGpioBlocks(const TPrintBoard& board) {
  TCanvas& c = *canvas_;
  const double mx = MarkX(board);
  c.Path({{mx, 2.12}, {mx, 2.7}, {0.3, 2.7}, {0.3, 7.28}, {1.5, 7.28}});
  // Under the GPI box and above the footer.
  c.Path({{mx, 2.28}, {mx, 2.8}, {0.2, 2.8}, {0.2, 7.6}, {6.3, 7.6}, {6.3, 7.56}});
  struct TBox {
    double left, width;
    const char* word;
    const char* number;
  };
  const TBox boxes[2] = {{1.5, 4.0, "GPI", "3"}, {6.0, 4.4, "GPO", "4"}};
  for (const TBox& b : boxes) {
    c.Box(b.left, 7.0, b.left + b.width, 7.56);
    c.RoundBox(b.left + 0.05, 7.03, b.left + 0.5, 7.53);
    // Each of the three texts in a third of the box.
    constexpr double kRow = (7.53 - 7.03) / 3;
    c.Font(kArial, 7);
    c.Band(7.03, 7.03 + kRow);
    c.Center(b.left + 0.3, 7.15, QString::fromLatin1(b.word));
    c.Band(7.03 + kRow, 7.03 + 2 * kRow);
    c.Center(b.left + 0.3, 7.3, QStringLiteral("Rj-45"));
    c.Font(kArial, 7, true);
    c.Band(7.03 + 2 * kRow, 7.53);
    c.Center(b.left + 0.3, 7.45, QString::fromLatin1(b.number));
    c.NoBand();
  }
  const std::vector<TPrintGpio> gpios = Gpios(board);
  // Four entries a column, columns 1.0 apart while the box has room for
  // them, closer when it has not; each entry within its column, the last
  // column's within the box.
  int columns[2] = {0, 0};
  for (const TPrintGpio& g : gpios) ++columns[g.IOType == 1 ? 0 : 1];
  double step[2];
  for (int k = 0; k < 2; ++k) {
    columns[k] = std::max((columns[k] + 3) / 4, 1);
    step[k] = std::min(1.0, (boxes[k].width - 0.56) / columns[k]);
  }
  struct TEntry {
    int box;
    double x, y, room;
    QString text;
  };
  std::vector<TEntry> entries;
  int count[2] = {0, 0};
  // One size for a box's entries: the largest in which each fits its room.
  double points[2] = {6, 6};
  for (const TPrintGpio& g : gpios) {
    const int k = g.IOType == 1 ? 0 : 1;
    const int number = k == 0 ? g.IONumber : g.IONumber - board.NumGPI;
    const int column = count[k] / 4;
    const double x = boxes[k].left + 0.56 + step[k] * column;
    const double room = (column == columns[k] - 1 ? boxes[k].left + boxes[k].width - x : step[k]) - 0.05;
    entries.push_back({k, x, 7.12 + 0.12 * (count[k] % 4), room, QStringLiteral(" %1  %2").arg(number).arg(g.Name)});
    c.Font(kArial, 6);
    c.FitFont(entries.back().text, room);
    points[k] = std::min(points[k], c.size);
    ++count[k];
  }
  for (const TEntry& e : entries) {
    c.Font(kArial, points[e.box]);
    c.Left(e.x, e.y, c.Fitted(e.text, e.room));
  }
}

// --- list pages and the transport page --------------------------------------------------------

void TfmPrintRACK::DrawCardLink(const TPrintBoard& board) {
  const int position = DrawingPosition(board);
  const double x = PositionLeft(position, position >= 1 && position <= 24 && slots_[position].DoubleWidth) + 0.2;
  canvas_->Path({{x, 2.3}, {x, 2.5}, {0.4, 2.5}, {0.4, 2.6}});
}

void TfmPrintRACK::PrintListPages(TCardPages family, const TPrintBoard& board) {
  for (const TListPage& page : ListPages(family, board, Lines(board))) {
    BeginPage();
    DrawBlockTitles(board, page);
    TCanvas& c = *canvas_;
    for (size_t i = 0; i < page.Entries.size(); ++i) {
      const TListEntry& e = page.Entries[i];
      const double x = e.Column == 0 ? 0.7 : 5.9;
      const double top = 3.0 + 0.14 * e.Row;
      // The text before the joining line, the label before the next column.
      c.Font(kArial, 7);
      c.Left(x, top + 0.11, c.Fitted(e.Text, 2.2));
      if (e.Label.isEmpty()) continue;
      const double room = (e.Column == 0 ? 5.6 : kRight) - (x + 2.4) - 0.05;
      c.Font(kArial, 7);
      if (e.PairLabel) {
        // Midway between the two rows, joined to both by a ">".
        c.Line(x + 2.25, top + 0.07, x + 2.35, top + 0.14);
        c.Line(x + 2.25, top + 0.21, x + 2.35, top + 0.14);
        c.Left(x + 2.4, top + 0.18, c.Fitted(e.Label, room));
      } else {
        c.Line(x + 2.25, top + 0.07, x + 2.35, top + 0.07);
        c.Left(x + 2.4, top + 0.11, c.Fitted(e.Label, room));
      }
    }
  }
}

void TfmPrintRACK::DrawBlockTitles(const TPrintBoard& board, const TListPage& page) {
  TCanvas& c = *canvas_;
  DrawCardLink(board);
  const double xs[2] = {0.4, 5.6};
  for (int col = 0; col < 2; ++col) {
    c.Font(kArial, 8, true);
    c.Left(xs[col], 2.72,
           QStringLiteral("%1   [ %2 . . %3 ]").arg(page.Title[col]).arg(page.First[col]).arg(page.Last[col]));
    c.Font(kArial, 7);
    for (int n = page.First[col]; n <= page.Last[col]; ++n)
      c.Left(xs[col], 3.0 + 0.14 * (n - page.First[col]) + 0.11, QString::number(n));
  }
}

void TfmPrintRACK::PrintTransportPage(const TPrintBoard& board) {
  BeginPage();
  DrawCardLink(board);
  struct TBack {
    int order, slot, model;
  };
  std::vector<TBack> backs;
  QSqlQuery q =
      OpenSql(engine_.ConnBook(),
              QStringLiteral("SELECT B.IdBoard, B.RackSlot, B.BoardModel FROM Board B, BoardModel BM "
                             "WHERE B.BoardModel = BM.IdBoardModel AND (BM.NumInputs > 0 OR BM.NumOutputs > 0 "
                             "OR B.BoardModel IN (13, 15, 16, 17, 113)) AND B.IdRack = ? "
                             "AND (B.Backup IS NULL OR B.Backup = 0)"),
              {rack_.IdRack});
  while (q.next()) {
    if (q.value(0).toInt() == board.IdBoard) continue;
    backs.push_back({TdmOrder(q.value(2).toInt()), q.value(1).toInt(), q.value(2).toInt()});
  }
  std::stable_sort(backs.begin(), backs.end(), [](const TBack& a, const TBack& b) {
    return a.order != b.order ? a.order < b.order : a.slot < b.slot;
  });
  TCanvas& c = *canvas_;
  for (size_t i = 0; i < backs.size(); ++i) {
    const double top = 3.0 + 0.2 * double(i);
    c.Font(kArial, 5);
    c.Box(0.7, top, 1.1, top + 0.16);
    c.Band(top, top + 0.16);
    c.Center(0.9, top + 0.13, CardLabel(backs[i].model));
    c.NoBand();
    c.Font(kArial, 8);
    c.Left(1.7, top + 0.13,
           QStringLiteral("[SLOT-%1], CARD 4%2, %3")
               .arg(backs[i].slot)
               .arg(backs[i].model)
               .arg(CardLabel(backs[i].model)));
  }
}

// --- the book's data ---------------------------------------------------------------------------

std::vector<TPrintLine> TfmPrintRACK::Lines(const TPrintBoard& board) const {
  std::vector<TPrintLine> lines;
  QSqlQuery q =
      OpenSql(engine_.ConnBook(),
              QStringLiteral("SELECT KPL.LineNumber, PL.Name, PLL.IdLogicLine, LL.Name, LL.DisplayText, "
                             "LL.LevelGain, PL.Codec, PL.Frequency, PL.BitRate "
                             "FROM Board B, KernelPhysicalLine KPL, PhysicLines PL, PLLayers PLL, LogicLines LL "
                             "WHERE B.IdBoard = ? AND B.IdBoard = KPL.IdBoard "
                             "AND KPL.IdKernelPhysicalLine = PL.IdKernelLine "
                             "AND PL.IdPhysicLine = PLL.IdPhysicLine AND PLL.IdLogicLine = LL.IdLogicLine "
                             "ORDER BY KPL.LineNumber, PLL.IdLogicLine"),
              {board.IdBoard});
  while (q.next()) {
    TPrintLine l;
    l.LineNumber = q.value(0).toInt();
    l.PhysicName = q.value(1).toString();
    l.IdLogicLine = q.value(2).toInt();
    l.Name = q.value(3).toString();
    l.DisplayText = q.value(4).toString();
    l.LevelGain = q.value(5).toInt();
    l.Codec = q.value(6).toInt();
    l.Frequency = q.value(7).toInt();
    l.BitRate = q.value(8).toInt();
    lines.push_back(l);
  }
  return lines;
}

std::vector<TPrintGpio> TfmPrintRACK::Gpios(const TPrintBoard& board) const {
  std::vector<TPrintGpio> out;
  QSqlQuery q = OpenSql(engine_.ConnBook(),
                        QStringLiteral("SELECT IOR.IOType, IOR.IONumber, LIOR.Name "
                                       "FROM Board B INNER JOIN IOResources IOR ON B.IdBoard = IOR.IdBoard "
                                       "INNER JOIN IOTypes IOT ON IOR.IOType = IOT.IOType "
                                       "LEFT JOIN LogicIOResources LIOR ON LIOR.IdIOResource = IOR.IdIOResource "
                                       "WHERE B.IdBoard = ? "
                                       "ORDER BY IOR.IOType, IOR.IONumber"),
                        {board.IdBoard});
  while (q.next()) out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()});
  return out;
}

bool TfmPrintRACK::TransportMode(const TPrintBoard& board) const {
  QString table;
  if (board.BoardModel == 13)
    table = QStringLiteral("QX413");
  else if (board.BoardModel == 14 || board.BoardModel == 24)
    table = QStringLiteral("QX414");
  else
    return false;
  // A card without its settings row is not in transport mode.
  const QVariant mode =
      SqlValue(engine_.ConnKernel(), QStringLiteral("SELECT TransportMode FROM %1 WHERE IdBoard = ?").arg(table),
               {board.IdBoard});
  return mode.isValid() && mode.toInt() != 0;
}

}  // namespace talmaro
