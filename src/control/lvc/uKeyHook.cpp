/*
 * Follows key presses and releases through an event filter on the application and keeps the set of
 * keys held down. Each real change of that set is turned into a chord, looked up among the buttons
 * and, on a match, passed to the callback.
 */
#include "control/lvc/uKeyHook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStringList>

namespace talmaro {

TKeyHook::TKeyHook(const TSortButtonsList& buttons, THotKey onHotKey, QObject* parent)
    : QObject(parent), buttons_(buttons), onHotKey_(std::move(onHotKey)) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

TKeyHook::~TKeyHook() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

// Copies the list but not its items, which stay shared with the other holders.
void TKeyHook::SetButtons(const TSortButtonsList& buttons) { buttons_ = buttons; }

void TKeyHook::SetPaused(bool paused) { paused_ = paused; }

QString TKeyHook::Chord(const QSet<int>& heldKeys) {
  QStringList parts;
  const std::pair<int, const char*> modifiers[] = {
      {Qt::Key_Shift, "Shift"}, {Qt::Key_Control, "Ctrl"}, {Qt::Key_Alt, "Alt"}};
  for (const auto& [key, name] : modifiers)
    if (heldKeys.contains(key)) {
      parts << QString::fromLatin1(name);
      // Only one modifier counts: Ctrl, Shift and F5 held together give "Shift+F5".
      break;
    }
  for (int n = 1; n <= 24; ++n)
    if (heldKeys.contains(Qt::Key_F1 + n - 1)) parts << QStringLiteral("F%1").arg(n);
  for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
    if (heldKeys.contains(key)) parts << QChar(QLatin1Char(static_cast<char>('A' + (key - Qt::Key_A))));
  return parts.join(QLatin1Char('+'));
}

int TKeyHook::FindButton(const QString& chord) {
  const QString wanted = chord.trimmed();
  // Searched from the end, so of two buttons with the same shortcut the later one wins.
  for (int i = buttons_.Count() - 1; i >= 0; --i) {
    const TSortButtonItemPtr& item = buttons_.At(i);
    if (item && item->ShortCut.trimmed() == wanted) {
      FoundMacro = item->IdMacro;
      return item->Position;
    }
  }
  return -1;
}

bool TKeyHook::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Auto-repeat sends presses and releases while the key stays down, which would look like new
      // holds.
      if (key->isAutoRepeat()) break;
      // An event travelling up to the parents passes here once per
      // receiver; the set takes it once.
      const bool changed = event->type() == QEvent::KeyPress ? !held_.contains(key->key()) : held_.contains(key->key());
      if (!changed) break;
      if (event->type() == QEvent::KeyPress) {
        held_.insert(key->key());
      } else {
        held_.remove(key->key());
      }
      KeysChanged();
      break;
    }
    case QEvent::ApplicationDeactivate:
      held_.clear();
      last_.clear();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void TKeyHook::KeysChanged() {
  // The held keys are still followed while paused, so the set is right when the pause ends.
  if (paused_) return;
  const QString chord = Chord(held_);
  if (chord.isEmpty()) {
    last_.clear();
    return;
  }
  if (chord == last_) return;
  FoundIndex = FindButton(chord);
  // last_ stays as it was: after "Ctrl+F5" has fired, releasing F5 leaves "Ctrl", and pressing F5
  // again with Ctrl still down does not fire twice.
  if (FoundIndex < 0) return;
  last_ = chord;
  if (onHotKey_) onHotKey_(FoundIndex, FoundMacro);
}

}  // namespace talmaro
