// The engineer's program connecting a book, as a process of its own, for the
// tests of a station whose connection table another program empties:
//
//   book_connect FOLDER BOOK
//
// opens the data folder's kernel and connects book BOOK with the calls
// TalmaroSetup makes when it opens a book (the engine's kernel open, the
// book module wired to the kernel module, the book connected and upgraded;
// the connect empties the book's status tables), then closes it again. Says
// "connected BOOK" on standard output and ends with 0; a kernel or book it
// cannot use ends it with 1 and the reason on standard error.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"

namespace {

int Fail(const QString& why) {
  std::fprintf(stderr, "book_connect: %s\n", why.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: book_connect FOLDER BOOK\n");
    return 2;
  }
  const int book = static_cast<int>(std::strtol(argv[2], nullptr, 10));
  try {
    talmaro::TdmSQLEngine engine;
    engine.DataDir = QString::fromLocal8Bit(argv[1]);
    if (!engine.DataDir.endsWith(QLatin1Char('/'))) engine.DataDir += QLatin1Char('/');
    if (!engine.TryOpenKernel()) return Fail(engine.KernelRefusal);
    talmaro::TdmKernel kernel(&engine);
    talmaro::TdmBook::RegisterWithEngine(engine, kernel);
    engine.OpenBook(book);
    engine.OpenBook(-1);
  } catch (const std::exception& e) {
    return Fail(QString::fromUtf8(e.what()));
  }
  std::printf("connected %d\n", book);
  std::fflush(stdout);
  return 0;
}
