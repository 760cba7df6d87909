// The rules of the frame printout: labels, drawing positions, the pages of
// each card family and the place of every line on them.

#include "common/CodecTable.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/uPrintRACK.h"

namespace talmaro {

// Several models share one label: 1, 4, 5 and 8 all give A-4, so a label cannot be turned back
// into a model. Models not listed, such as the controller 30, give a null string, and callers must
// expect an empty label.
QString CardLabel(int boardModel) {
  switch (boardModel) {
    case 1:
    case 4:
    case 5:
    case 8:
      return QStringLiteral("A-4");
    case 2:
    case 6:
    case 7:
      return QStringLiteral("AES3");
    case 3:
      return QStringLiteral("MIC-HP");
    case 9:
      return QStringLiteral("A-8");
    case 10:
      return QStringLiteral("D-8");
    case 11:
      return QStringLiteral("S-MADI");
    case 12:
      return QStringLiteral("D-MADI");
    case 13:
      return QStringLiteral("HSAL");
    case 14:
      return QStringLiteral("AOIP32");
    case 15:
      return QStringLiteral("E1-T1");
    case 16:
      return QStringLiteral("ETHER");
    case 17:
      return QStringLiteral("CU-MD");
    case 24:
      return QStringLiteral("AOIP64");
    case 113:
      return QStringLiteral("RVLN");
    case 225:
      return QStringLiteral("S-MAPI");
    case 226:
      return QStringLiteral("D-MAPI");
    case 243:
      return QStringLiteral("MIC");
    default:
      return QString();
  }
}

QString LineLabel(const TPrintLine& line) {
  // The two texts go in through one arg() call, the gain through a second that fills the %3 left
  // over.
  return QStringLiteral("%1, [%2], %3").arg(line.Name.trimmed(), line.DisplayText.trimmed()).arg(line.LevelGain);
}

// Positions run from right to left, 0.4 inch apart: position 1 starts at 10.0 and position 24 at
// 0.8, or at 0.4 when it is double width.
double PositionLeft(int position, bool doubleWidth) { return (26 - position) * 0.4 - (doubleWidth ? 0.4 : 0.0); }

// The transport mode matters only for models 13, 14 and 24; model 113 gets channel blocks in
// either mode. A model not listed is treated as an audio card.
TCardPages CardPagesFor(int boardModel, bool transportMode) {
  switch (boardModel) {
    case 11:
    case 12:
    case 225:
    case 226:
      return TCardPages::Madi;
    case 13:
    case 14:
    case 24:
      return transportMode ? TCardPages::Transport : TCardPages::ChannelBlocks;
    case 113:
      return TCardPages::ChannelBlocks;
    case 15:
      return TCardPages::E1T1;
    case 16:
      return TCardPages::Ether;
    case 17:
      return TCardPages::CuMd;
    case 30:
      return TCardPages::Controller;
    default:
      return TCardPages::Audio;
  }
}

int ChannelBlockSize(int boardModel) {
  switch (boardModel) {
    case 13:
      return 1024;
    case 14:
    case 24:
      return 64;
    case 113:
      return 5120;
    default:
      return 64;
  }
}

namespace {

// An odd line directly followed by the even line of the same logic line:
// the two share one label.
template <class Row>
void SharePairLabel(std::vector<Row>& rows, const TPrintLine& previous, const TPrintLine& line) {
  // Call this after the row of line has been added, with previous being the row before it. The
  // first row of a new page has nothing above it, and the index below would wrap around.
  if (rows.size() < 2) return;
  if (previous.LineNumber % 2 == 1 && line.LineNumber == previous.LineNumber + 1 &&
      line.IdLogicLine == previous.IdLogicLine) {
    rows[rows.size() - 2].PairLabel = true;
    rows.back().Label.clear();
  }
}

}  // namespace

std::vector<TAudioRow> AudioRows(const TPrintBoard& board, const std::vector<TPrintLine>& lines) {
  // A count of 4 on either side makes it a four-line card; any other counts use the eight-line
  // layout.
  const bool four = board.NumInputs == 4 || board.NumOutputs == 4;
  const int perBlock = four ? 4 : 8;
  const bool hasInputs = board.NumInputs > 0;
  std::vector<TAudioRow> rows;
  const TPrintLine* previous = nullptr;
  for (const TPrintLine& line : lines) {
    TAudioRow row;
    row.LineNumber = line.LineNumber;
    row.Name = line.PhysicName.trimmed();
    row.Label = LineLabel(line);
    row.Block = !hasInputs || line.LineNumber > perBlock ? 1 : 0;
    // The outputs of a card with inputs are numbered after them; a card
    // without inputs numbers its outputs from 1.
    const int n = line.LineNumber - (row.Block == 1 && hasInputs ? perBlock : 0);
    if (four) {
      row.Row = n;
    } else {
      row.Row = (n + 1) / 2;
      row.Lower = n % 2 == 0;
    }
    if (row.Row < 1 || row.Row > 4) {
      qCInfo(lcSetup) << "printout: line" << line.LineNumber << "of the card in slot" << board.RackSlot
                      << "has no row on the card's page";
      previous = nullptr;
      continue;
    }
    rows.push_back(row);
    if (previous) SharePairLabel(rows, *previous, line);
    // This points into the caller's vector, which stays unchanged during the loop.
    previous = &line;
  }
  return rows;
}

namespace {

QString ListText(TCardPages family, const TPrintLine& line) {
  const QString name = line.PhysicName.trimmed();
  if (family == TCardPages::E1T1) {
    // The bit rate is printed as a number only when Codec is 0 and the rate is 64 or more;
    // otherwise CodecName supplies the text.
    if (line.Codec != 0 || line.BitRate <= 63)
      return QStringLiteral("%1, %2").arg(name, CodecName(line.Frequency, line.BitRate, line.Codec));
    return QStringLiteral("%1, %2 kBits").arg(name).arg(line.BitRate);
  }
  if (family == TCardPages::Ether) return QStringLiteral("%1, %2 kBits").arg(name).arg(line.BitRate);
  return name;
}

QString ListLabel(TCardPages family, const TPrintLine& line) {
  if (family == TCardPages::Ether)
    return QStringLiteral("%1, [%2]").arg(line.Name.trimmed(), line.DisplayText.trimmed());
  return LineLabel(line);
}

TListPage BlockPage(int block, const QString& title) {
  TListPage page;
  page.Block = block;
  for (int c = 0; c < 2; ++c) {
    page.Title[c] = title;
    // Block 2 shows 65 to 96 on the left and 97 to 128 on the right.
    page.First[c] = 64 * (block - 1) + 1 + 32 * c;
    page.Last[c] = page.First[c] + 31;
  }
  return page;
}

QString BlockTitle(TCardPages family, const TPrintBoard& board, int block) {
  const int first = 64 * (block - 1) + 1;
  switch (family) {
    case TCardPages::E1T1:
      return first < 65 ? QStringLiteral("IN") : first < 129 ? QStringLiteral("OUT") : QStringLiteral("IN / OUT");
    case TCardPages::Madi:
      if (block == 1) return QStringLiteral("IN");
      return board.NumInputs == 64 || 64 * block > board.NumInputs ? QStringLiteral("OUT") : QStringLiteral("IN");
    case TCardPages::Ether:
      return QStringLiteral("IN / OUT");
    default:
      return first > ChannelBlockSize(board.BoardModel) ? QStringLiteral("OUT") : QStringLiteral("IN");
  }
}

}  // namespace

// Lines must come in ascending order, because entries always go to the last page. A lower block
// arriving late would land on the wrong MADI page, or open a second page for its block in the
// families that add pages as needed.
std::vector<TListPage> ListPages(TCardPages family, const TPrintBoard& board, const std::vector<TPrintLine>& lines) {
  std::vector<TListPage> pages;
  if (family == TCardPages::CuMd) {
    TListPage page = BlockPage(1, QString());
    page.Title[0] = QStringLiteral("OUT");
    page.First[0] = 1;
    page.Last[0] = 16;
    page.Title[1] = QStringLiteral("IN");
    page.First[1] = 17;
    page.Last[1] = 32;
    pages.push_back(page);
  } else if (family == TCardPages::Madi || family == TCardPages::Ether) {
    // These families have their first page even without lines, and the MADI loop below relies on
    // it when it reads pages.back().
    pages.push_back(BlockPage(1, BlockTitle(family, board, 1)));
  }
  const TPrintLine* previous = nullptr;
  for (const TPrintLine& line : lines) {
    TListEntry entry;
    entry.LineNumber = line.LineNumber;
    entry.Text = ListText(family, line);
    entry.Label = ListLabel(family, line);
    if (line.LineNumber < 1) continue;
    if (family == TCardPages::CuMd) {
      if (line.LineNumber <= 16) {
        entry.Column = 0;
        entry.Row = line.LineNumber - 1;
      } else if (line.LineNumber >= 25 && line.LineNumber <= 40) {
        entry.Column = 1;
        entry.Row = line.LineNumber - 25;
      } else {
        previous = nullptr;
        continue;
      }
    } else {
      const int block = (line.LineNumber - 1) / 64 + 1;
      if (family == TCardPages::Ether) {
        if (block > 1) {
          qCInfo(lcSetup) << "printout: the Ethernet card in slot" << board.RackSlot << "has no room for line"
                          << line.LineNumber;
          continue;
        }
      } else if (family == TCardPages::Madi) {
        // Every block up to the line's gets its page.
        while (pages.back().Block < block)
          pages.push_back(BlockPage(pages.back().Block + 1, BlockTitle(family, board, pages.back().Block + 1)));
      } else if (pages.empty() || pages.back().Block != block) {
        pages.push_back(BlockPage(block, BlockTitle(family, board, block)));
        previous = nullptr;
      }
      entry.Column = ((line.LineNumber - 1) % 64) / 32;
      entry.Row = (line.LineNumber - 1) % 32;
    }
    pages.back().Entries.push_back(entry);
    if (previous) SharePairLabel(pages.back().Entries, *previous, line);
    previous = &line;
  }
  // A card with no usable lines still gets one page, with the title and numbers of block 1.
  if (pages.empty()) pages.push_back(BlockPage(1, BlockTitle(family, board, 1)));
  return pages;
}

}  // namespace talmaro
