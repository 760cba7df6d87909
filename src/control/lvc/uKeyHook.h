#pragma once
// The key hook: while TalmaroLVC has the focus, in whichever of its windows,
// the keys held down make a chord ("Ctrl+F5", "Alt+F1+B"); a chord equal to
// a programmable button's shortcut runs that button, once per hold.
//
// It is an application-wide event filter: it follows key presses and
// releases as the program receives them (no hook of the operating system,
// no thread, no polling) and never takes an event from its window. The
// held keys are dropped when the program loses the focus, as no release
// would reach it.

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "control/lvc/ProgButtons.h"

namespace talmaro {

class TKeyHook : public QObject {
 public:
  // (index of the button, its IdMacro), run when a chord matches.
  using THotKey = std::function<void(int index, int idMacro)>;

  // Installs itself on the application with its own copy of the list.
  TKeyHook(const TSortButtonsList& buttons, THotKey onHotKey, QObject* parent = nullptr);
  ~TKeyHook() override;

  // A new list of buttons (after the editor changed them).
  void SetButtons(const TSortButtonsList& buttons);
  // While paused (the button editor is open) nothing fires.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  // The chord of the held keys: at most one modifier (the first held of
  // Shift, Ctrl, Alt), then the held function keys F1 to F24 in order, then
  // the held letters A to Z in order, joined by "+"; empty when none.
  static QString Chord(const QSet<int>& heldKeys);
  // The position of the last button (from the end of the list) whose
  // trimmed shortcut equals the trimmed chord, -1 when none; its IdMacro
  // goes to FoundMacro.
  int FindButton(const QString& chord);
  int FoundIndex = -1;
  int FoundMacro = 0;

  // The keys held now (Qt key codes).
  const QSet<int>& HeldKeys() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A change of the held keys: the chord is looked up once per hold.
  void KeysChanged();

  TSortButtonsList buttons_;
  THotKey onHotKey_;
  QSet<int> held_;
  QString last_;
  bool paused_ = false;
};

}  // namespace talmaro
