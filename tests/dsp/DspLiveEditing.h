#pragma once
// What the tests of the DSP editors' windows share: running a modal editor
// with an action that sees it while it is shown, and an operator station
// online with the simulated controller, its lines' blocks and the lines the
// controller received.

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <functional>

#include "control/core/DSPStream.h"
#include "control/core/LiveStationTestSupport.h"
#include "support/ModalDriver.h"

namespace talmaro::test {

// Numbers are shown in the English way during a test.
class EnglishNumbers {
 public:
  EnglishNumbers() : saved_(QLocale()) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~EnglishNumbers() { QLocale::setDefault(saved_); }
  EnglishNumbers(const EnglishNumbers&) = delete;
  EnglishNumbers& operator=(const EnglishNumbers&) = delete;

 private:
  QLocale saved_;
};

class DspLiveEditing : public LiveStation {
 protected:
  void SetUp() override {
    LiveStation::SetUp();
    english_ = std::make_unique<EnglishNumbers>();
    Online();
  }
  void TearDown() override {
    english_.reset();
    LiveStation::TearDown();
  }

  TDSPStream& Stream(int tdm) { return *model->GetPhysicItem(tdm)->EnsureDSPStream(); }
  void SetBytes(int tdm, int first, std::initializer_list<int> bytes) {
    for (int v : bytes) Stream(tdm).SetByte(first++, static_cast<std::uint8_t>(v));
    model->GetPhysicItem(tdm)->ProcessActive = Stream(tdm).HasActiveProcess();
  }
  std::vector<int> Bytes(int tdm, int first, int count) {
    std::vector<int> out;
    for (int i = first; i < first + count; ++i) out.push_back(Stream(tdm).GetByte(i));
    return out;
  }

  // The PROCESS lines and those of Word the simulator received; once N
  // have arrived, or with 0 once a date request sent after them has.
  QStringList Sent(const QByteArray& word, int n) {
    auto lines = [&] {
      QStringList out;
      for (const sim::TSimLine& l : sim->Received())
        if (l.Word == "PROCESS" || l.Word == word) out << QString::fromLatin1(l.Word + ' ' + l.Fields);
      return out;
    };
    if (n == 0) {
      const auto before = sim->ReceivedWord("GETDATETIME").size();
      link->RequestDateTime();
      WaitUntil([&] { return sim->ReceivedWord("GETDATETIME").size() > before; });
    } else {
      WaitUntil([&] { return lines().size() >= n; });
    }
    const QStringList out = lines();
    sim->ClearReceived();
    return out;
  }

 private:
  std::unique_ptr<EnglishNumbers> english_;
};

}  // namespace talmaro::test
