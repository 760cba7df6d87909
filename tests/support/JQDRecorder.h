/*
 * Each Insert call turns its arguments into strings with N, B and T and hands them to Row with a
 * table name. Row appends one text to rows, so rows keeps the calls of all tables in the order
 * they came in. Nothing is looked up or checked on the way. The crosspoint numbers are the
 * exception to plain recording: MaxCrosspointId answers from a field that the test sets beforehand
 * and counts how often it was asked.
 */
#pragma once
// Receives the rows meant for the switching database and keeps each as one
// text "Table(value, value, ...)", Booleans as 1 or 0, texts in quotes, in
// the column order of the table.

#include <QString>
#include <QStringList>

#include "common/JQDExport.h"

namespace talmaro::test {

class JQDRecorder : public IJQDExport {
 public:
  void InsertBoard(int slot, int card, int tdm) override { Row("Boards", {N(slot), N(card), N(tdm)}); }
  void InsertQX401Line(int slot, int lineNumber, int gain) override { Row("QX401", {N(slot), N(lineNumber), N(gain)}); }
  void InsertQX402Line(int slot, int lineNumber, int frequency) override {
    Row("QX402", {N(slot), N(lineNumber), N(frequency)});
  }
  void InsertQX403Line(int slot, int lineNumber, int gain, int line, bool phantom) override {
    Row("QX403", {N(slot), N(lineNumber), N(gain), N(line), B(phantom)});
  }
  void InsertQX413(int slot, int channels, bool tmode, bool sync) override {
    Row("QX413", {N(slot), N(channels), B(tmode), B(sync)});
  }
  void InsertQX415(int slot, const TJQDQX415Row& r) override {
    // The order in this list is the order in the text, so moving a value changes what a test
    // compares with.
    Row("QX415", {N(slot), N(r.InChannels), N(r.OutChannels), B(r.Master), B(r.Fibre), N(r.Link), B(r.Impedance),
                  B(r.CRC4), B(r.Framing), B(r.Cable), N(r.Distance), N(r.Threshold)});
  }
  void InsertQX416(int slot, const TJQDQX416Row& r) override {
    Row("QX416", {N(slot), B(r.Promiscue), B(r.Mcfilter), B(r.Broadcast), B(r.Peth), B(r.Emw), B(r.Ipv6), B(r.Arp),
                  B(r.Ipv4), B(r.Ieee), T(r.Mac), N(r.msb), N(r.lsb), N(r.SpeedDuplex), T(r.Mchash)});
  }
  void InsertQX417(int slot, bool enabled1, bool enabled2, bool power1, bool power2, int messages) override {
    Row("QX417", {N(slot), B(enabled1), B(enabled2), B(power1), B(power2), N(messages)});
  }
  void InsertQXMADI(int slot, const TJQDQXMADIRow& r) override {
    Row("QXMADI",
        {N(slot), N(r.madi1), N(r.madi2), B(r.is64_56), B(r.tmode), B(r.synch), B(r.is32_48), B(r.Fo1), B(r.Fo2),
         B(r.Backup), T(r.ip1), T(r.ip2), N(r.offset1), N(r.offset2), B(r.Slavesynch1), B(r.Slavesynch2)});
  }
  void InsertQXRVLN(int slot, const std::array<int, 5>& channels, const std::array<QString, 5>& addresses) override {
    // One call gives five rows, numbered from 1 while the arrays start at 0. With slot 3,
    // channels[0] 2 and addresses[0] "a", the first is "QXRVLN(3, 1, 2, 'a')". Entries that are
    // zero or empty get their row too.
    for (int i = 0; i < 5; ++i) Row("QXRVLN", {N(slot), N(i + 1), N(channels[i]), T(addresses[i])});
  }
  void InsertInput(int idInput, const QString& name, int layerCount, int routingMode) override {
    Row("Linputs", {N(idInput), T(name), N(layerCount), N(routingMode)});
  }
  void InsertInputLayer(int idInput, int idHWLine, int layer, int idSignalType, bool audioProcess,
                        int ioType) override {
    Row("Linputlayers", {N(idInput), N(idHWLine), N(layer), N(idSignalType), B(audioProcess), N(ioType)});
  }
  void InsertOutput(int idOutput, const QString& name, int layerCount) override {
    Row("Loutputs", {N(idOutput), T(name), N(layerCount)});
  }
  void InsertOutputLayer(int idOutput, int idHWLine, int layer, int idSignalType, bool audioProcess,
                         int ioType) override {
    Row("Loutputlayers", {N(idOutput), N(idHWLine), N(layer), N(idSignalType), B(audioProcess), N(ioType)});
  }
  int MaxCrosspointId() override {
    // The answer does not follow the recorded rows: AddCrosspoint leaves maxCrosspointId as it is,
    // so asking again after adding gives the same number.
    ++maxAsked;
    return maxCrosspointId;
  }
  void AddCrosspoint(int idCrosspoint, int idInput, int idOutput) override {
    Row("LCrosspoints", {N(idCrosspoint), N(idInput), N(idOutput)});
  }

  // Grows for as long as the recorder lives; nothing here empties it.
  QStringList rows;
  int maxCrosspointId = 0;
  int maxAsked = 0;

 private:
  static QString N(int v) { return QString::number(v); }
  static QString B(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
  // An empty text becomes two quotes, so it still holds its place among the values.
  static QString T(const QString& v) { return QLatin1Char('\'') + v + QLatin1Char('\''); }
  // Row("Boards", {N(2), N(7), N(0)}) appends "Boards(2, 7, 0)", with a comma and one space
  // between values.
  void Row(const char* table, const QStringList& values) {
    rows.append(QString::fromLatin1(table) + QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
  }
};

}  // namespace talmaro::test
