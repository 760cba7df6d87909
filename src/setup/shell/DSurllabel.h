#pragma once
// A hyperlink label: blue underlined text that opens its address (or, when
// the address is blank, its caption) in the system's browser when clicked,
// shows ActiveColor while the left button is held on it, and offers "Copy"
// (the caption, not the address) in its context menu.

#include <QColor>
#include <QLabel>
#include <QString>

class QMenu;

namespace talmaro {

class TDSUrlLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TDSUrlLabel(QWidget* parent = nullptr);
  ~TDSUrlLabel() override;

  // The address a click opens; blank: the caption.
  QString URL;
  // The colour while the left button is held.
  QColor ActiveColor = QColor(0x80, 0x00, 0x80);

  // What a click opens (empty: nothing).
  QString Target() const;
  // The click: the ordinary handling (clicked()), then the target opened
  // through the desktop services.
  void Click();
  // "Copy": the caption onto the clipboard.
  void CopyCaption();
  QMenu* PopupMenu() const { return popup_; }
  QColor FontColour() const;

 Q_SIGNALS:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void SetFontColour(const QColor& colour);

  QMenu* popup_ = nullptr;
  QColor saved_;
  bool pressed_ = false;
};

}  // namespace talmaro
