#pragma once
// The address edits of the hardware dialogs: four dotted numbers, each 0 to
// 255. Typing accepts only digits and dots; a text that is not a whole
// address (for example "10.0.1") is caught by IsIpAddressText before it is
// stored.

#include <QLineEdit>
#include <QString>

namespace talmaro {

// True for a dotted IPv4 address: four numbers 0 to 255 of one to three
// digits.
bool IsIpAddressText(const QString& text);

class TIpAddressEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TIpAddressEdit(QWidget* parent = nullptr);
  // The text to store; "0.0.0.0" for an empty edit.
  QString Address() const;
  bool IsValid() const { return IsIpAddressText(Address()); }
};

}  // namespace talmaro
