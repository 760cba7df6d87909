#pragma once
// The rules of the physical line editor: the gain a kernel line brings, the
// band width of multiplexer and data lines, the codecs a QX418 card takes,
// and the line-style rule of a stored line, in the order the editor checks
// them on OK.

#include <QSqlDatabase>
#include <QString>

namespace talmaro {

// Kernel line styles that matter here.
constexpr int kMultiplexLineStyle = 5;
constexpr int kDataLineStyle = 6;

// The gain a physical line gets on a kernel line: 52 for a microphone or
// headphone output, 40 for such an input, 24 otherwise.
int KernelLineGain(bool isMic, int ioType);
// The gain arrows are disabled for a microphone or headphone output.
bool GainLocked(bool isMic, int ioType);

// The band width a multiplexer link carries: 1984 kbit/s for Link 0, 1536
// for 1 and 2, none for any other value.
int MultiplexLinkLimit(int link);
// Kbit/s rounded up to a multiple of 64.
int RoundUpTo64(int kbits);

// The codecs of the other unblocked multiplexer lines of the board with
// that IO type, the chosen codec of line IdPhysicLine itself and the first
// input data line's bit rate, rounded up, within the board's link limit.
// The tables are read through the book's link to the kernel.
bool CheckMultiplexBandwidth(const QSqlDatabase& book, int idPhysicLine, int ioType, int idBoard, int codec,
                             int frequency, int bitRate);
// A data line of BitRate on board IdBoard: within the card's maximum, and,
// with a multiplexer board, the larger direction's codecs plus the data
// within its link limit.
bool CheckDataLineBandwidth(const QSqlDatabase& book, int idBoard, int bitRate);
// On a QX418 board only "Disabled" and the G.722 setting pass.
bool CheckQX418Codec(const QSqlDatabase& book, int idBoard, int codec, int frequency, int bitRate);
// A stored line on a multiplexer or data kernel line keeps its style and
// board; a line moves onto such a line only from the same style.
// OpeningBoard 0 (a new line) allows every choice.
bool LineStyleChangeAllowed(int openingStyle, int openingBoard, int newStyle, int newBoard);

}  // namespace talmaro
