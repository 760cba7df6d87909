#pragma once
// The frame printout: documents the wiring of every frame of the kernel with
// the line names of the open book. Each card of a frame gets a page (or, for
// the families with many lines, one page per block of 64 lines) with a
// drawing of the whole frame on top: its slots and the cards in them; below
// it the card's connectors and lines with the logic lines that use them, or
// its general-purpose inputs and outputs. Positions are in inches from the
// top left corner of a landscape page; texts are placed by their baseline.
//
// The rules that decide what goes where (which page a card gets, which row
// and column a line takes, which lines share a label) are plain functions
// below, so that they can be checked without drawing.

#include <QLineF>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace talmaro {

class TdmSQLEngine;

// A frame of the kernel.
struct TPrintRack {
  int IdRack = 0;
  QString Name;
  QString IP1;
  QString IP2;
  QString ClusterIP;
};

// A card of a frame with what its model says of it.
struct TPrintBoard {
  int IdBoard = 0;
  int RackSlot = 0;
  int BoardModel = 0;
  QString Model;
  int NumInputs = 0;
  int NumOutputs = 0;
  int NumSlots = 1;
  int NumGPI = 0;
  int NumGPO = 0;
  bool Backup = false;
};

// A line of a card that a logic line of the book uses.
struct TPrintLine {
  int LineNumber = 0;
  QString PhysicName;
  int IdLogicLine = 0;
  QString Name;
  QString DisplayText;
  int LevelGain = 0;
  int Codec = 0;
  int Frequency = 0;
  int BitRate = 0;
};

// A general-purpose input (IOType 1) or output of a card and its name in
// the book (empty when the book names it nowhere).
struct TPrintGpio {
  int IOType = 0;
  int IONumber = 0;
  QString Name;
};

// What a printed page shows, in inches from its top left corner: the ink
// box of every text (turned texts turned with it) and every line drawn
// (box edges, joining lines, the bounds of the connector marks).
struct TPrintedText {
  QString Text;
  QRectF Box;
};
struct TPrintedPage {
  std::vector<TPrintedText> Texts;
  std::vector<QLineF> Lines;
};

// The document name of the printout (the printer's job, the title of the
// PDF, the file name the print dialog proposes): "Frames" followed by the
// frames' names and the book's, without the characters a file name cannot
// hold.
QString PrintoutName(const QStringList& frames, const QString& book);

// One drawing position of the frame drawing.
struct TSlotType {
  QString Model;
  bool DoubleWidth = false;
  bool HasInputs = false;
  bool HasOutputs = false;
};

// --- rules -------------------------------------------------------------------------------------

// The short card name printed in the frame drawing and the transport list;
// empty for models without one.
QString CardLabel(int boardModel);
// "name, [display text], gain" of the line's logic line.
QString LineLabel(const TPrintLine& line);
// Left edge of drawing position 1..24 (a double-width position starts 0.4
// further left).
double PositionLeft(int position, bool doubleWidth);

// What pages a card gets.
enum class TCardPages { Audio, Controller, Madi, Transport, ChannelBlocks, E1T1, Ether, CuMd };
TCardPages CardPagesFor(int boardModel, bool transportMode);
// Channels of a channel-block card: lines above it are outputs.
int ChannelBlockSize(int boardModel);

// A line's place on an audio card's page: block 0 (IN, rows from Y 3.0) or
// 1 (OUT, rows from 5.0); row 1..4; Lower for the even line of a pair on an
// eight-line card (0.18 below the odd one). Label is empty when the line
// shares the label of the line above; PairLabel when its label is shared
// with the line below.
struct TAudioRow {
  int Block = 0;
  int Row = 0;
  bool Lower = false;
  QString Name;
  QString Label;
  bool PairLabel = false;
  int LineNumber = 0;
};
std::vector<TAudioRow> AudioRows(const TPrintBoard& board, const std::vector<TPrintLine>& lines);

// A line on a list page: column 0 (left) or 1, row 0..31.
struct TListEntry {
  int Column = 0;
  int Row = 0;
  QString Text;
  QString Label;  // empty when it shares the label of the line above
  bool PairLabel = false;
  int LineNumber = 0;
};
// One list page: the block's number (1 for lines 1 to 64), the column
// titles, the numbers shown in each column and the lines written.
struct TListPage {
  int Block = 1;
  QString Title[2];
  int First[2] = {1, 33};
  int Last[2] = {32, 64};
  std::vector<TListEntry> Entries;
};
std::vector<TListPage> ListPages(TCardPages family, const TPrintBoard& board, const std::vector<TPrintLine>& lines);

// --- the report --------------------------------------------------------------------------------

// The print job's title, whatever the frames and the book.
inline constexpr const char* kPrintJobTitle = "ReportPrinter Report";
// The report preview's zoom as it opens, in sizes of the printed page.
inline constexpr double kPreviewZoom = 0.754;

class TfmPrintRACK : public QObject {
  Q_OBJECT
 public:
  // Reads the frames from the engine's kernel and the line names from its
  // open book.
  explicit TfmPrintRACK(TdmSQLEngine& engine, QObject* owner = nullptr);
  ~TfmPrintRACK() override;

  // With the frame header line (frame name and address) on every page.
  bool PrintFrameHeader = false;
  // Told the number of each page as it is drawn.
  std::function<void(int page)> OnPage;
  // When set, receives what each page shows.
  std::vector<TPrintedPage>* Layout = nullptr;

  // The document name for the frames of the kernel and the open book.
  QString DocumentName() const;

  // The books list's "Print": the preview, from which the user prints
  // (printer, copies, collation, duplex or a file). False when the
  // printout failed; LastError() says why.
  bool Execute(QWidget* parent = nullptr);
  // Every frame into a PDF file; false when it failed (LastError()).
  bool PrintToPdf(const QString& fileName);
  // Every frame onto a printer already set up; false when it failed.
  bool PrintToPrinter(QPrinter& printer);

  QString LastError() const { return lastError_; }
  int PageCount() const { return pages_; }

  // Draws the whole report (every frame by name) onto the device, one page
  // after the other; raises on a database error.
  void RvSystemPrint(QPagedPaintDevice& device);
  void FormClose();

 private:
  struct TCanvas;

  void SelectFrame(const TPrintRack& rack);
  void PrintFrame();
  void BeginPage();
  void DrawPageHeader();
  void DrawSlots();
  void DrawCardInSlot(const TPrintBoard& board);
  void PrintAudioPage(const TPrintBoard& board);
  void DrawConnectorBlock(const TPrintBoard& board, bool out);
  void DrawLineEntries(const std::vector<TAudioRow>& rows);
  void DrawGpioBlocks(const TPrintBoard& board);
  void PrintListPages(TCardPages family, const TPrintBoard& board);
  void DrawBlockTitles(const TPrintBoard& board, const TListPage& page);
  void PrintTransportPage(const TPrintBoard& board);
  void DrawCardLink(const TPrintBoard& board);
  // Drawing position of a card, the right edge its connector marks keep to
  // and where they stand.
  int DrawingPosition(const TPrintBoard& board) const;
  double MarksRight(const TPrintBoard& board) const;
  double MarkX(const TPrintBoard& board) const;
  bool Draw(const std::function<void()>& job);

  std::vector<TPrintLine> Lines(const TPrintBoard& board) const;
  std::vector<TPrintGpio> Gpios(const TPrintBoard& board) const;
  bool TransportMode(const TPrintBoard& board) const;

  TdmSQLEngine& engine_;
  QString lastError_;
  int pages_ = 0;
  QPagedPaintDevice* device_ = nullptr;
  TCanvas* canvas_ = nullptr;
  // The frame being printed.
  TPrintRack rack_;
  std::vector<TPrintBoard> boards_;
  TSlotType slots_[25];
};

}  // namespace talmaro
