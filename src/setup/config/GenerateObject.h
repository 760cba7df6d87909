#pragma once
// Common base of the writers of the frame controller's configuration files:
// one record a line, fields joined by "#", single-byte text, every line
// ending with CR LF. A writer builds its lines, hands the text to a write
// handler, and can tell whether a stored copy already holds those lines.

#include <QBuffer>
#include <QString>
#include <QStringList>

#include "common/CfgFields.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace talmaro {

// Raised by a writer that cannot do what it was asked.
class EGenerateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TGenerateObject {
 public:
  // Receives the finished file text (a buffer open for reading and writing,
  // positioned at its end); the handler owns it from then on.
  using TWriteEvent =
      std::function<void(TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString& folder)>;
  // Answers the path of a local copy of the stored file, or an empty text.
  using TGetFileNameEvent = std::function<void(TGenerateObject& sender, QString& fileName)>;

  explicit TGenerateObject(QString fileName = {}) : FileName_(std::move(fileName)) {}
  virtual ~TGenerateObject() = default;
  TGenerateObject(const TGenerateObject&) = delete;
  TGenerateObject& operator=(const TGenerateObject&) = delete;

  // The file's lines, one per record in list order.
  virtual QStringList GetLines() const = 0;
  // The writer's class name (the message of a save without handler).
  virtual QString ClassName() const = 0;

  // Hands the file's text to OnWrite; an empty folder means the handler's
  // default folder. Without a handler raises EGenerateError(ClassName()).
  void Save(const QString& folder = {});
  // True when a stored copy exists and holds exactly the writer's lines.
  // Computed once per writer; later calls answer the first result.
  bool IsSameAsFile();
  // Forgets that answer: the next IsSameAsFile compares again (a writer
  // saved to several frames compares with each frame's copy).
  void ForgetComparison() { CompareDone_ = false; }

  const QString& FileName() const { return FileName_; }
  QString IntToCfg(int value) const { return talmaro::IntToCfg(value); }

  // The file text as the controller gets it.
  static QByteArray LinesToBytes(const QStringList& lines);
  // A stored file's lines: breaks at CR, LF or CR LF; a break at the very end
  // opens no further line.
  static QStringList BytesToLines(const QByteArray& bytes);

  QString Host;
  TWriteEvent OnWrite;
  TGetFileNameEvent OnGetFileName;

 private:
  QString FileName_;
  bool CompareDone_ = false;
  bool CompareResult_ = false;
};

// A writer whose items are owned record objects kept in insertion order.
template <class TRecord>
class TRecordList : public TGenerateObject {
 public:
  using TGenerateObject::TGenerateObject;

  TRecord& Add(std::unique_ptr<TRecord> item) {
    Items_.push_back(std::move(item));
    return *Items_.back();
  }
  TRecord& Add() { return Add(std::make_unique<TRecord>()); }
  // Inserts a new item at index (0..Count()), moving the later ones up.
  TRecord& Insert(int index) {
    const auto at = Items_.begin() + static_cast<std::ptrdiff_t>(index);
    return **Items_.insert(at, std::make_unique<TRecord>());
  }
  int Count() const { return static_cast<int>(Items_.size()); }
  TRecord& operator[](int i) { return *Items_.at(static_cast<size_t>(i)); }
  const TRecord& operator[](int i) const { return *Items_.at(static_cast<size_t>(i)); }
  void Clear() { Items_.clear(); }

 protected:
  std::vector<std::unique_ptr<TRecord>> Items_;
};

// A list of plain integers used as one field of other records.
class TCustomIntegerList : public TGenerateObject {
 public:
  TCustomIntegerList() = default;
  TCustomIntegerList(std::initializer_list<int> values) : Items(values) {}

  // Never saved on its own: raises "BAD FUNCTION CALL".
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TCustomIntegerList"); }

  void Add(int value) { Items.push_back(value); }
  int Count() const { return static_cast<int>(Items.size()); }
  // Items joined by "," with IntOrX; empty when the list is empty or its
  // first item is -1.
  QString GetCfgText() const;

  std::vector<int> Items;
};

}  // namespace talmaro
