#pragma once
// The kernel data module: the hardware database (frames, boards, lines,
// GPIO resources, VoIP channels and the list of books). This unit holds its
// book operations: creating a book from the template, copying book files,
// linking the kernel into the open book, the active book, and the stamp of
// the hardware configuration that changes with every hardware change.
// One instance per program (global dmKernel); every operation works on the
// SQL engine's connections.

#include <QObject>
#include <QString>
#include <functional>

namespace talmaro {

class TdmSQLEngine;

class TdmKernel : public QObject {
 public:
  // Works on the given engine (the program's dmSQLEngine unless another is
  // named).
  explicit TdmKernel(TdmSQLEngine* engine = nullptr, QObject* parent = nullptr);
  ~TdmKernel() override;

  // Creates a book: a BOOKS row named "Unknown" (translated), its file
  // copied from the empty book template, opened on the book connection,
  // linked to the kernel and upgraded. Returns its IdBook.
  int AddBook();
  // Copies the file of book SourceId, or the empty book template for -1, to
  // the file of book TargetId, replacing it; FileName is the target's name.
  // A failing copy is not reported (and leaves the target as it was).
  void CopyBookFile(int sourceId, int targetId, QString& fileName);
  // Points the open book's link to the kernel at the kernel file in use
  // when it points elsewhere (or nowhere).
  void RelinkKernelTables();
  // Makes every kernel table reachable from the open book: with the kernel
  // attached as a whole, this is the attachment itself (made when missing).
  void CreateMissingKernelLinks();
  // Clears IsActive on every other book; the book list sets the chosen
  // book's own flag.
  void SetActiveBook(int idBook);
  // The IDBOOK of the first active book, 0 when there is none.
  int GetActiveBookId();
  // A new configuration stamp, and, when MarkBooksWait, every book marked
  // as waiting for a new configuration.
  void NewHardwareVersion(bool markBooksWait);
  // Stores NewConfigId in every row of VersionHWConfig.
  void StoreConfigId();
  // A new stamp: the CRC-32 (8 lowercase hex digits) of a new GUID's text;
  // empty when the digest fails.
  QString NewConfigId();
  // Sets Wait on every book.
  void SetAllBooksWait();

  // Called after a BOOKS row was written (the setup program refreshes its
  // tree of kernel and books).
  std::function<void()> OnBooksAfterPost;

 private:
  TdmSQLEngine& Engine() const;
  void BooksAfterPost();

  TdmSQLEngine* engine_;
};

// The kernel module of the program, or none before it is created.
extern TdmKernel* dmKernel;

}  // namespace talmaro
