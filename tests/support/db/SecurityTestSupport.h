#pragma once
// Kernel rows for the security tests: access profiles, masks, users, groups
// and memberships, written with bound values on a kernel connection.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <initializer_list>

namespace talmaro::test {

// A new AccessProfile row; Priority null when it is a null QVariant.
int AddProfile(const QSqlDatabase& db, bool ignorePermission = false, const QVariant& priority = 1, bool active = true);
int AddMask(const QSqlDatabase& db, const QString& name);
void AddOperateMasks(const QSqlDatabase& db, int profile, std::initializer_list<int> masks);
void AddSetupMasks(const QSqlDatabase& db, int profile, std::initializer_list<int> masks);
// A user whose password is stored scrambled (as the security editor does);
// StoredPassword is put in as it stands when Scramble is false.
int AddUser(const QSqlDatabase& db, const QString& name, const QString& password, const QVariant& profile,
            bool scramble = true, const QVariant& hwUser = QVariant());
int AddGroup(const QSqlDatabase& db, const QString& name, const QVariant& profile);
void AddMember(const QSqlDatabase& db, int group, int user);
int Count(const QSqlDatabase& db, const QString& table);

}  // namespace talmaro::test

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

namespace talmaro::test {

// Runs Job on the next modal window once it is shown (from inside the
// event loop of its exec). Gives up after a few seconds without one.
void OnNextModal(std::function<void(QWidget*)> job);

// What Read takes from the modal dialog of class Dialog that Open brings up
// (Read also closes it); empty, and closed, when another window came.
template <class Dialog>
QString ReadNextModal(const std::function<void()>& open, std::function<QString(Dialog&)> read) {
  QString text;
  bool other = false;
  OnNextModal([&](QWidget* w) {
    auto* d = qobject_cast<Dialog*>(w);
    if (!d) {
      other = true;
      w->close();
      return;
    }
    text = read(*d);
  });
  open();
  EXPECT_FALSE(other) << "not a " << Dialog::staticMetaObject.className();
  return text;
}

}  // namespace talmaro::test
