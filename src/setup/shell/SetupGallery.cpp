/*
 * Lists the setup program's windows as named entries that can be opened for a picture and closed
 * again, and also drives the real program through its menus and tree. Small factories wrap each
 * kind of window in an Open function, which returns the widget to picture or null when it cannot
 * be shown, and an optional Close function. Entries collects them and Save hands them to the
 * picture writer. Sweep takes the other path: Walk triggers the menu entries and calls WalkNode
 * for each kind of tree node, and a TWindowWalk gathers what opens. Both paths work on the one
 * main window and its session, so what an entry opens or switches on has to be undone before the
 * next.
 */
#include "setup/shell/SetupGallery.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "database/SqlHelpers.h"
#include "database/udmActions.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmTouchPanel.h"
#include "database/udmXYPanel.h"
#include "database_ui/uAccessProfile.h"
#include "database_ui/uLogin.h"
#include "dsp/DspProcesses.h"
#include "dsp/uDSPSetting.h"
#include "dsp/uPreset.h"
#include "dsp/udmBookSettings.h"
#include "setup/book/BookWindowLogic.h"
#include "setup/book/XYPanelSetup.h"
#include "setup/book/uAddUserToPanel.h"
#include "setup/book/uAddUserToTouchPanel.h"
#include "setup/book/uBookAlarmFunction.h"
#include "setup/book/uBookCU.h"
#include "setup/book/uBookCUIS.h"
#include "setup/book/uBookDSP.h"
#include "setup/book/uBookISTalkover.h"
#include "setup/book/uBookLocalPanel.h"
#include "setup/book/uBookLogicLine.h"
#include "setup/book/uBookMacro.h"
#include "setup/book/uBookPanicFunction.h"
#include "setup/book/uBookPhysicLine.h"
#include "setup/book/uBookSalvo.h"
#include "setup/book/uBookVCU.h"
#include "setup/book/uBooksIOResource.h"
#include "setup/book/uCUPassword.h"
#include "setup/book/uCrossPoints.h"
#include "setup/book/uLVCScheduleSettings.h"
#include "setup/book/uLogicLinesPresets.h"
#include "setup/book/uModBookData.h"
#include "setup/book/uProcess.h"
#include "setup/book/uRouterCrosspoints.h"
#include "setup/book/uScheduleStatus.h"
#include "setup/book/uSelectFrameBoards.h"
#include "setup/book/uSelectLogicLine.h"
#include "setup/book/uSelectPanel.h"
#include "setup/book/uSetupXYPanel.h"
#include "setup/book/uTalmaroBook.h"
#include "setup/book/uTouchPanelButton.h"
#include "setup/book/uWizard.h"
#include "setup/book/ufmTouch.h"
#include "setup/send/uNewConfigToFrame.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/DSurllabel.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupModule.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/SetupStatusBar.h"
#include "setup/shell/uAbout.h"
#include "setup/shell/uBackupCard.h"
#include "setup/shell/uCardSettings.h"
#include "setup/shell/uConnectSatellites.h"
#include "setup/shell/uIpAddressEdit.h"
#include "setup/shell/uKernelXYPanel.h"
#include "setup/shell/uMainSetup.h"
#include "setup/shell/uMatrixRack.h"
#include "setup/shell/uNewBoard.h"
#include "setup/shell/uNewConfigToFrameForm.h"
#include "setup/shell/uRackNTPConfig.h"
#include "setup/shell/uSatelliteChannels.h"
#include "setup/shell/uSecurity.h"
#include "setup/shell/uSynchronizeKernel.h"
#include "setup/shell/uTalmaroSystem.h"
#include "setup/shell/uUploadBookForm.h"
#include "setup/shell/uUserSetup.h"
#include "setup/shell/uVoIPWizard.h"
#include "setup/shell/uVoIp.h"
#include "ui/SliderScale.h"
#include "ui/WindowWalk.h"
#include "ui/uLoadApp.h"

namespace talmaro {

namespace {

// A module opened as its tree node opens it: pictured docked in the main
// window, closed through its own close button.
TSetupGalleryEntry Module(const QString& name, int image) {
  // The image number stands for the kind of tree node, and the closures look the node up on each
  // call instead of keeping a pointer to it.
  return {name,
          [image](TfmMainSetup& main) -> QWidget* {
            QTreeWidgetItem* node = main.FindNode(image);
            if (!node) return nullptr;
            main.SystemTreeChange(node);
            // The module is docked, so the widget handed back is the main window itself; null says
            // that the node opened no module.
            return main.Module() ? &main : nullptr;
          },
          [](TfmMainSetup& main, QWidget*) {
            if (TSetupModule* module = main.Module()) module->CloseModule();
            // Deferred deletes normally wait for the event loop. Running them here makes sure that
            // a module closed through deleteLater is gone before the next entry uses the main
            // window.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          }};
}

// The users table of the security module, opened when it is not.
QSqlTableModel& Users(TfmMainSetup& main) {
  TdmSecurity& security = *main.Session().Security;
  // The tables are opened on first use only, so callers may call Users repeatedly and get the same
  // model while it stays open.
  if (!security.tblUsers()) security.OpenTables();
  return *security.tblUsers();
}

// The row of the logged-on user in the users table.
int UserRow(TfmMainSetup& main) {
  QSqlTableModel& users = Users(main);
  for (int row = 0; row < users.rowCount(); ++row)
    if (users.record(row).value(QStringLiteral("UserName")).toString() == main.UserName) return row;
  // A user name that is not found yields row 0, so the caller gets the first user instead of an
  // invalid row.
  return 0;
}

// The logon dialog needs its logon for as long as it is shown.
// The touch panel windows work on the first book, open while they are
// pictured.
int OpenFirstTouchPanel(TfmMainSetup& main) {
  // The book has to be opened before the query, which runs on the book connection. On an empty
  // table MIN still returns one row holding NULL, and that becomes -1.
  main.Session().Engine->OpenBook(1);
  const QVariant id =
      SqlValue(main.Session().Engine->ConnBook(), QStringLiteral("SELECT MIN(IDTouchPanel) FROM TouchPanel"));
  return id.isNull() ? -1 : id.toInt();
}

// The window is deleted before the engine is switched away from the book, because it was made on
// that book. The touch panel entries share this as their Close.
void CloseTouchWindow(TfmMainSetup& main, QWidget* window) {
  delete window;
  main.Session().Engine->OpenBook(-1);
}

// Joins the dialog and its TLogon into one object, so that whoever deletes the window frees the
// logon too.
class TGalleryLogon : public TfmLogon {
 public:
  // The base class is initialised before logon_, so it takes its reference while the parameter
  // still owns the object. Moving the unique_ptr changes the owner but not the object's address,
  // and the reference stays good.
  explicit TGalleryLogon(std::unique_ptr<TLogon> logon, QWidget* parent)
      : TfmLogon(*logon, parent), logon_(std::move(logon)) {}

 private:
  std::unique_ptr<TLogon> logon_;
};

// The open book, or the active book of the installation opened for the
// book editors; null when there is none.
TdmBook* GalleryBook(TfmMainSetup& main) {
  // A book that is already open is used as it is, whichever it is. Otherwise the active book is
  // opened, and an id of 0 or below means that there is none to open.
  TSetupSession& session = main.Session();
  if (!session.Book() && session.Kernel && session.Engine) {
    const int id = session.Kernel->GetActiveBookId();
    // A database error is logged and not passed on, so one unreadable book costs the book editors'
    // pictures but does not end the whole run.
    try {
      if (id > 0) session.Engine->OpenBook(id);
    } catch (const EDatabaseError& e) {
      qCWarning(lcSetup) << "gallery: no book to picture the book editors on:" << e.Message();
    }
  }
  return session.Book();
}

// The lowest key of a book table, -1 when it is empty: the editors are
// pictured on a stored item when the book has one.
int FirstId(TdmBook& book, const QString& table, const QString& key) {
  // Table and key are put into the text because SQL cannot bind identifiers; they must therefore
  // be fixed names from the code, as they are in the calls below. Keys 4, 7 and 9 give 4; an empty
  // table gives NULL and so -1.
  const QVariant id = SqlValue(book.Book(), QStringLiteral("SELECT MIN(%1) FROM %2").arg(key, table));
  return id.isNull() ? -1 : id.toInt();
}

// The session's access profiles and action rights, as the book window
// hands them to its editors.
TAccessProfileModules SessionAccessModules(TSetupSession& session) {
  // Both are plain pointers into the session, which keeps ownership. Without a security module the
  // profiles pointer is null.
  return {session.Security ? &session.Security->AccessProfiles() : nullptr, session.Actions.get()};
}

// A book editor pictured on the active book.
TSetupGalleryEntry BookEditor(const QString& name, std::function<QWidget*(TfmMainSetup&, TdmBook&)> open) {
  // The caller's function is moved into the closure, so the entry carries it along when it is
  // copied. Close is left empty: these editors need nothing beyond being deleted.
  return {name,
          [open = std::move(open)](TfmMainSetup& main) -> QWidget* {
            // The book is looked up when the entry is opened, not when the list is built, so an
            // earlier entry may have closed or changed it.
            TdmBook* book = GalleryBook(main);
            return book ? open(main, *book) : nullptr;
          },
          {}};
}

// The book window docked as the tree's active book opens it, on one page;
// the CU pages exist only with [SHOW] CU on, so it is on while they are
// pictured.
TSetupGalleryEntry BookWindowPage(int tag) {
  // BookPage is dereferenced unchecked, so the tag must be one that has a page; the calls take
  // theirs from BookPageTags.
  const TBookPageInfo& page = *BookPage(tag);
  QString name = QStringLiteral("TfmTalmaroBook");
  // The physical lines page keeps the plain window name. Other pages add the letters and digits of
  // their caption, so a caption "A & B 2" would end the name in "-AB2".
  if (tag != bptPhysicLines) {
    name += QLatin1Char('-');
    for (QChar c : page.Caption)
      if (c.isLetterOrNumber()) name += c;
  }
  // Copied out as a bool, so that the closures hold plain values and no reference to the page
  // information.
  const bool cu = page.OnlyWithCU;
  return {name,
          [tag, cu](TfmMainSetup& main) -> QWidget* {
            // Written before the node is opened, because the window decides on its CU pages from
            // this setting.
            if (cu) WriteSetting(main.Session().Settings, ini::ShowCU, true);
            QTreeWidgetItem* node = main.FindNode(TfmMainSetup::imgActiveBook);
            if (!node) return nullptr;
            main.SystemTreeChange(node);
            auto* module = qobject_cast<TBookWindowModule*>(main.Module());
            // Null is returned when another kind of module came up or when the window has no such
            // page, so a picture of the wrong page is not taken.
            return module && module->Window()->ShowPage(tag) ? &main : nullptr;
          },
          [cu](TfmMainSetup& main, QWidget*) {
            if (TSetupModule* module = main.Module()) module->CloseModule();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Switched off only after the module is closed and deleted; entries for pages without
            // CU leave the setting alone.
            if (cu) WriteSetting(main.Session().Settings, ini::ShowCU, false);
          }};
}

// The XY panel setup on the book's first panel, its first user's input
// page shown; the setup program's XY panel module when there is one.
QWidget* XYPanelSetupWindow(TfmMainSetup& main, TdmBook& book) {
  // The lowest panel key is taken; a book without panels gives NULL, and then there is nothing to
  // picture.
  const QVariant idK = SqlValue(book.Book(), QStringLiteral("SELECT MIN(idKXYPanel) FROM XYPanel"));
  if (idK.isNull()) return nullptr;
  // Holds a panel module only when the book has none of its own. While it is held here, the early
  // return below frees it; the book's own module is only borrowed.
  std::unique_ptr<TdmXYPanel> own;
  TdmXYPanel* module = book.XYPanelModule();
  if (!module) {
    own = std::make_unique<TdmXYPanel>(main.Session().Engine.get());
    module = own.get();
  }
  // The panel must be open before the form is made, since the form and the user list below work on
  // it.
  if (!module->OpenPanel(idK.toInt())) return nullptr;
  auto* form = new TfmSetupXYPanel(book, *module, &main, main.Session().Resources);
  // From here the form owns the module made above and deletes it as its child. A module of the
  // book keeps its owner, which is why own is tested.
  if (own) own.release()->setParent(form);
  // A panel without users is still pictured, only without a user chosen; front on an empty list
  // would be undefined.
  if (!module->Users().empty()) form->SetUser(module->Users().front().first);
  form->tvPages->setCurrentItem(form->PageNode(5));
  return form;
}

// A DSP editor as the book's DSP settings open it: stored mode, a text.
TSetupGalleryEntry StoredDspEditor(const QString& name, int protocol, const char* text) {
  // The closures keep the bare text pointer and read it only when the entry is opened, so the text
  // must live as long as the entry. The callers pass string literals, which last for the whole
  // program.
  return {name,
          [protocol, text](TfmMainSetup& main) -> QWidget* {
            std::unique_ptr<TfmDSPSetting> editor = MakeDspEditor(protocol, &main.Session().BookSettings(), &main);
            // A protocol for which no editor is made gives no picture. Until the release below,
            // the unique_ptr frees the editor if loading throws.
            if (!editor) return nullptr;
            editor->SetStoredMode(true);
            editor->LoadSettingsText(QString::fromLatin1(text));
            return editor.release();
          },
          {}};
}

// The card settings editor as the hardware tree opens it, on the kernel's
// first card of a model; the line pages with their edit panel open. The
// demo holds no router card (it would put the operator program in router
// mode): one is added at the front of the master frame for the picture and
// taken away afterwards.
TSetupGalleryEntry SpecialBoardsPage(const char* family, int model) {
  // Names the dynamic property through which Open tells Close that it added a card. Close gets
  // only the window, so the note has to travel on it. Being static, the name can be used in both
  // closures without a capture.
  static constexpr char kAddedCard[] = "galleryAddedCard";
  return {QStringLiteral("TfmSpecialBoards-") + QString::fromLatin1(family),
          [model](TfmMainSetup& main) -> QWidget* {
            TSetupSession& session = main.Session();
            if (!session.Kernel || !session.Engine) return nullptr;
            const QString sql = QStringLiteral(
                "SELECT B.IdRack, B.IdBoard, B.RackSlot, bounded(M.Model, 'BoardModel', 'Model') || '-' || "
                "bounded(M.Description, 'BoardModel', 'Description') FROM Board B JOIN "
                "BoardModel M ON M.IdBoardModel = B.BoardModel WHERE B.BoardModel = ? ORDER BY B.IdBoard");
            QSqlQuery card = OpenSql(session.Engine->ConnKernel(), sql, {model});
            bool added = false;
            // Only model 113 may be added, and only when there is a master frame; the tests run
            // from left to right, so AddBoard is not called for other models. A kernel without a
            // card of model 11, for example, ends here with null and stays unchanged.
            if (!card.next()) {
              const int rack = session.Kernel->GetMasterRackId();
              if (model != 113 || rack < 0 || session.Kernel->AddBoard(rack, 22, model) < 0) return nullptr;
              added = true;
              // The first result was read before the card existed, so the same query is run again
              // to find its id and slot.
              card = OpenSql(session.Engine->ConnKernel(), sql, {model});
              if (!card.next()) return nullptr;
            }
            // The columns are 0 frame, 1 card, 2 slot and 3 text, while the call takes the text
            // before the slot; keep the two in step when changing the query.
            auto* form =
                TfmSpecialBoards::CreateForFrameBoard(session, &main, card.value(0).toInt(), card.value(1).toInt(),
                                                      model, card.value(3).toString(), card.value(2).toInt(), false);
            // Set right after creation, so that the mark is there whenever Close looks for it.
            form->setProperty(kAddedCard, added);
            // The form has to be shown first, because isVisible is false for the children of a
            // hidden window and no edit button would be pressed.
            form->show();
            for (QPushButton* edit : {form->sbEditQX401, form->sbEditQX402, form->sbEditQX403})
              if (edit->isVisible()) edit->click();
            return form;
          },
          [](TfmMainSetup& main, QWidget* window) {
            auto* form = qobject_cast<TfmSpecialBoards*>(window);
            // Only a card added for the picture is deleted; a card that the kernel already held
            // has the property set to false and stays.
            if (form && form->property(kAddedCard).toBool()) {
              try {
                // The card's id comes from the form, so this must happen before the window is
                // deleted. A database error is logged, and the window is deleted all the same.
                main.Session().Kernel->DeleteBoardData(form->IdBoard());
              } catch (const EDatabaseError& e) {
                qCWarning(lcSetup) << "gallery: the router card added for its picture stays:" << e.Message();
              }
            }
            delete window;
          }};
}

// The hardware editor docked as the tree's "Talmaro System" node opens it,
// on one of its pages; the VoIP page exists only with [SHOW] CU on.
TSetupGalleryEntry SystemEditorPage(const QString& caption, bool cu) {
  // The caption gives both the entry's name and the page to show: "XY Panels" becomes
  // "TfmTalmaroSystem-XYPanels", while the unchanged caption goes to ShowPage.
  QString name = QStringLiteral("TfmTalmaroSystem-");
  for (QChar c : caption)
    if (c.isLetterOrNumber()) name += c;
  return {name,
          [caption, cu](TfmMainSetup& main) -> QWidget* {
            // As with the book window, the setting must be on before the node opens the editor,
            // and Close turns it off after the editor is gone.
            if (cu) WriteSetting(main.Session().Settings, ini::ShowCU, true);
            QTreeWidgetItem* node = main.FindNode(TfmMainSetup::imgSystem);
            if (!node) return nullptr;
            main.SystemTreeChange(node);
            auto* editor = qobject_cast<TfmTalmaroSystem*>(main.Module());
            // A caption that the editor does not know gives null instead of a picture of whichever
            // page happens to be in front.
            return editor && editor->ShowPage(caption) ? &main : nullptr;
          },
          [cu](TfmMainSetup& main, QWidget*) {
            if (TSetupModule* module = main.Module()) module->CloseModule();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (cu) WriteSetting(main.Session().Settings, ini::ShowCU, false);
          }};
}

// The kernel's first frame, -1 when it has none.
int FirstRack(TfmMainSetup& main) {
  // The aggregate returns a row even for an empty Rack table, with NULL in it. Callers test for -1
  // before they make a window.
  const QVariant id = SqlValue(main.Session().Engine->ConnKernel(), QStringLiteral("SELECT MIN(IdRack) FROM Rack"));
  return id.isNull() ? -1 : id.toInt();
}

// --- the hardware editor's dialogs, on whatever frames and cards the
// kernel holds ---------------------------------------------------------------

// The first value of a kernel query, Fallback when there is none.
int KernelFirst(TfmMainSetup& main, const char* sql, int fallback) {
  // The fallback covers a missing engine, an empty result and a database error alike, so the
  // callers need no error handling of their own. The query text is converted from Latin-1, and its
  // first column is read as a number.
  TSetupSession& session = main.Session();
  if (!session.Engine) return fallback;
  try {
    const QVariant v = SqlValue(session.Engine->ConnKernel(), QString::fromLatin1(sql));
    return v.isNull() || !v.isValid() ? fallback : v.toInt();
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "gallery: kernel not readable:" << e.Message();
    return fallback;
  }
}

// A hardware dialog made on the session's kernel.
TSetupGalleryEntry HardwareDialog(const QString& name, std::function<QWidget*(TfmMainSetup&, TSetupSession&)> open) {
  // The kernel and engine are checked here once, so the functions passed in may use both without
  // testing them.
  return {name,
          [open = std::move(open)](TfmMainSetup& main) -> QWidget* {
            TSetupSession& session = main.Session();
            return session.Kernel && session.Engine ? open(main, session) : nullptr;
          },
          {}};
}

QList<TSetupGalleryEntry> HardwareDialogEntries() {
  // The sub-frame shown: the first there is, else the first frame.
  const auto subFrame = [](TfmMainSetup& main) {
    // The inner call is an argument and therefore runs first, even when a sub-frame exists. With
    // master and slave pairs 1-1 and 1-3 the result is 3; with 1-1 alone it is the lowest frame,
    // and -1 when there is no frame either.
    return KernelFirst(main, "SELECT MIN(IdSlaveRack) FROM Racks WHERE IdMasterRack <> IdSlaveRack",
                       KernelFirst(main, "SELECT MIN(IdRack) FROM Rack", -1));
  };
  return {
      HardwareDialog(QStringLiteral("TfmConnectSatellites"),
                     [](TfmMainSetup& main, TSetupSession& session) -> QWidget* {
                       auto* dialog = new TfmConnectSatellites(session, &main);
                       dialog->Activate();
                       return dialog;
                     }),
      HardwareDialog(QStringLiteral("TfmSelectFrame"),
                     [](TfmMainSetup& main, TSetupSession& session) -> QWidget* {
                       auto* dialog = new TfmSelectFrame(session, &main);
                       // The first frame is chosen only when the list has one, so that the picture
                       // shows a selection.
                       if (dialog->cbFrame->count() > 0) dialog->cbFrame->setCurrentIndex(0);
                       return dialog;
                     }),
      HardwareDialog(QStringLiteral("TfmSelectSubframeBoard"),
                     [](TfmMainSetup& main, TSetupSession& session) -> QWidget* {
                       return new TfmSelectSubframeBoard(session, &main);
                     }),
      HardwareDialog(QStringLiteral("TfmSatelliteChannels"),
                     [subFrame](TfmMainSetup& main, TSetupSession& session) -> QWidget* {
                       return new TfmSatelliteChannels(session, subFrame(main), &main);
                     }),
      HardwareDialog(QStringLiteral("TfmRackNTPConfig"),
                     [](TfmMainSetup& main, TSetupSession& session) -> QWidget* {
                       const int master = session.Kernel->GetMasterRackId();
                       // Prefers the master frame and falls back to the lowest frame id; with no
                       // frame at all the dialog gets -1.
                       return new TfmRackNTPConfig(
                           session, master >= 0 ? master : KernelFirst(main, "SELECT MIN(IdRack) FROM Rack", -1),
                           &main);
                     }),
      HardwareDialog(QStringLiteral("TfmBackupCard"),
                     [](TfmMainSetup& main, TSetupSession& session) -> QWidget* {
                       const int idBoard = KernelFirst(main, "SELECT MIN(IdBoard) FROM Board", -1);
                       // Without a card the model is 0 and the kernel is not asked. A negative
                       // answer for an existing card is raised to 0 as well.
                       const int model = idBoard < 0 ? 0 : std::max(session.Kernel->GetBoardModelOf(idBoard), 0);
                       return new TfmBackupCard(session, idBoard, model, 0, &main);
                     }),
      HardwareDialog(QStringLiteral("TfmVoIp"),
                     [](TfmMainSetup& main, TSetupSession& session) -> QWidget* {
                       // A stored channel when there is one, else a new one.
                       const int slot = KernelFirst(main, "SELECT MIN(Slot) FROM VOIP", 0);
                       // Takes the lowest channel of the lowest slot: for slot and channel pairs
                       // 3-5, 3-2 and 7-1 that is slot 3, channel 2. An empty table leaves slot 0
                       // and channel 1, which opens the dialog on a new channel.
                       const int channel =
                           slot > 0
                               ? KernelFirst(
                                     main, "SELECT MIN(Channel) FROM VOIP WHERE Slot = (SELECT MIN(Slot) FROM VOIP)", 1)
                               : 1;
                       // The constructor takes the channel before the slot, the reverse of
                       // ShowVoipChannel; both are ints, so the compiler would not notice a swap.
                       return new TfmVoIp(session, channel, slot, &main);
                     }),
      HardwareDialog(QStringLiteral("TfmVoIPWizard"),
                     [](TfmMainSetup& main, TSetupSession& session) -> QWidget* {
                       // Pictured on its cards list.
                       auto* wizard = new TfmVoIPWizard(session, &main);
                       // Pressing the real button runs the wizard's own step logic, so the second
                       // page is filled as it is for a user.
                       wizard->btNext->click();
                       return wizard;
                     }),
  };
}

// A control of a window on its own: the first shown in the window that
// entry opens; the window goes with it, closed as its entry closes it.
template <class Part>
TSetupGalleryEntry WindowPart(const QString& name, const TSetupGalleryEntry& window) {
  // Closes the host window as its entry wants it. Without a Close function the window is deleted,
  // except for the main window, which must survive: for a part docked in a module, window() is the
  // main window. The entry is captured by value because the list it came from changes and goes
  // away.
  const auto close = [window](TfmMainSetup& main, QWidget* w) {
    if (window.Close)
      window.Close(main, w);
    else if (w != &main)
      delete w;
  };
  return {name,
          [window, close](TfmMainSetup& main) -> QWidget* {
            // The host entry may have nothing to show, for instance without a book, and then the
            // part has no picture either.
            QWidget* w = window.Open(main);
            if (!w) return nullptr;
            // Needed for the search below, which takes visible parts only; a hidden page of the
            // window may hold a control of the same type.
            w->show();
            // By its C++ type, as the preset list.
            for (QWidget* child : w->findChildren<QWidget*>())
              if (auto* part = dynamic_cast<Part*>(child); part && part->isVisible()) return part;
            // No visible part was found. The host is closed here, since the caller gets null and
            // has no widget from which it could reach the window.
            close(main, w);
            return nullptr;
          },
          [close](TfmMainSetup& main, QWidget* part) { close(main, part->window()); }};
}

// The link of the about window, on a small window of its own: in the
// window it is a line too thin to be looked at.
QWidget* AboutLink(TfmMainSetup& main) {
  // Made on the stack only to read the link's text and address from it, and gone again when the
  // function returns; the label built below has its own copies.
  const TfmAbout about(&main);
  // The window flag makes this a top-level window although it has a parent, so it is pictured by
  // itself and still belongs to the main window.
  auto* host = new QWidget(&main, Qt::Window);
  auto* layout = new QVBoxLayout(host);
  auto* link = new TDSUrlLabel(host);
  link->setText(about.lbUrl->text());
  link->URL = about.lbUrl->URL;
  layout->addWidget(link);
  return host;
}

// The entry of that name.
TSetupGalleryEntry EntryNamed(const QList<TSetupGalleryEntry>& entries, const QString& name) {
  // Returns a copy, so the result stays valid while the caller goes on appending to the same list.
  // Only entries added before the call can be found.
  for (const TSetupGalleryEntry& entry : entries)
    if (entry.Name == name) return entry;
  // An unknown name gives an entry that opens nothing, so a part built on it is left without a
  // picture and the list can still be made.
  return {name, [](TfmMainSetup&) -> QWidget* { return nullptr; }, {}};
}

}  // namespace

QList<TSetupGalleryEntry> TSetupGallery::Entries() {
  // The closures in this list make their windows only when opened; building the list just stores
  // them. An entry's Open gets the main window, which is also the parent of most windows made
  // here. The status bar belongs to the main window, so its Close does nothing.
  QList<TSetupGalleryEntry> entries{
      {QStringLiteral("TfmMainSetup"), [](TfmMainSetup& main) -> QWidget* { return &main; }, {}},
      {QStringLiteral("TSetupStatusBar"), [](TfmMainSetup& main) -> QWidget* { return main.MainStatus; },
       [](TfmMainSetup&, QWidget*) {}},
      Module(QStringLiteral("TfmTalmaroBooks"), TfmMainSetup::imgBooks),
      Module(QStringLiteral("TfmSecurity"), TfmMainSetup::imgSecurity),
      Module(QStringLiteral("TfmBackupConfig"), TfmMainSetup::imgBackup),
      {QStringLiteral("TfmUserSetup"),
       [](TfmMainSetup& main) -> QWidget* { return new TfmUserSetup(Users(main), UserRow(main), false, &main); },
       [](TfmMainSetup& main, QWidget* window) {
         // The editor works on the shared users model, so it is deleted first. Reverting
         // afterwards drops changes still pending in the model, which the next entry using that
         // table would otherwise show.
         delete window;
         Users(main).revertAll();
       }},
      {QStringLiteral("TfmPassword"), [](TfmMainSetup& main) -> QWidget* { return new TfmPassword(20, &main); }, {}},
      {QStringLiteral("TfmActions"),
       [](TfmMainSetup& main) -> QWidget* {
         TSetupSession& session = main.Session();
         return TfmActions::CreateForUser(*session.Actions, session.Security->GetUserId(main.UserName), main.UserName);
       },
       {}},
      {QStringLiteral("TfmAddUserToGroup"),
       [](TfmMainSetup& main) -> QWidget* { return new TfmAddUserToGroup(main.Session(), 1, &main); },
       {}},
      {QStringLiteral("TfmAccessProfile"),
       [](TfmMainSetup& main) -> QWidget* {
         TSetupSession& session = main.Session();
         // The profile is that of the logged-on user's row; a user without a stored profile gives
         // 0, as toInt makes of a NULL.
         const int profile = Users(main).record(UserRow(main)).value(QStringLiteral("IdAccessProfile")).toInt();
         auto* dialog =
             new TfmAccessProfile(Translate(QStringLiteral("User")) + QStringLiteral(" :") + main.UserName, false,
                                  false, &session.Security->AccessProfiles(), session.Actions.get(), &main);
         dialog->LoadProfile(profile);
         return dialog;
       },
       {}},
      {QStringLiteral("TfmLogon"),
       [](TfmMainSetup& main) -> QWidget* {
         // The dialog owns the logon made here, which has to live as long as the window and so
         // cannot be a local variable.
         return new TGalleryLogon(std::make_unique<TLogon>(main.Session().Security.get()), &main);
       },
       {}},
      {QStringLiteral("TfmAbout"),
       [](TfmMainSetup& main) -> QWidget* {
         auto* about = new TfmAbout(&main);
         about->LoadInfo();
         return about;
       },
       {}},
      {QStringLiteral("TfmLoadApp"), [](TfmMainSetup&) -> QWidget* { return new TfmLoadApp(false); }, {}},
      {QStringLiteral("TfmNewConfigToFrame"),
       [](TfmMainSetup& main) -> QWidget* {
         // Pictured with lines of an activation, without talking to a frame.
         auto* dialog = new TfmNewConfigToFrame(main.Session(), QStringLiteral("127.0.0.1"), false, false, &main);
         // Has to be cleared before the dialog is shown, which happens only after it is returned.
         // The two lines added below stand in for the status texts.
         dialog->StartOnShow = false;
         for (const char* line : {"Connected OK", "Support for 1024x1024 : True"})
           dialog->lbStatus->addItem(QString::fromLatin1(line));
         return dialog;
       },
       {}},
      {QStringLiteral("TfmUploadBook"),
       [](TfmMainSetup& main) -> QWidget* {
         // The check list as the dialog opens, on the demo's active book;
         // no send is started.
         GalleryBook(main);
         auto* dialog = new TfmUploadBook(main.Session(), &main);
         dialog->Logic().FillCheckList();
         return dialog;
       },
       {}},
      {QStringLiteral("TfmSynchronizeKernel"),
       [](TfmMainSetup& main) -> QWidget* {
         TSetupSession& session = main.Session();
         // This entry is not made through HardwareDialog, so it checks the kernel and the engine
         // itself.
         if (!session.Kernel || !session.Engine) return nullptr;
         // The address the editor reaches the first frame at.
         const QString cluster = SqlValue(session.Engine->ConnKernel(),
                                          QStringLiteral("SELECT ") + FrameAddressSql(QStringLiteral("Rack")) +
                                              QStringLiteral(" FROM Rack ORDER BY IdRack"))
                                     .toString();
         // The frame is not there: the picture shows the kernel's cards
         // against a list that reports the last one as another model.
         auto* link = new TdmNetwork(TSetupForm{}, QStringLiteral("127.0.0.1"), "CONFIG", 0);
         link->ReconnectsItself = false;
         auto* form = new TfmSynchronizeKernel(session, *link, cluster, &main);
         // The form needs the link in its constructor, so the link is made first and without a
         // parent. Now the form takes it over, and deleting the form deletes the link too.
         link->setParent(form);
         QString text;
         const QVector<TKernelCard> cards = form->Sync().Local;
         // Writes slot and model pairs, with the slot counted from 0 and the last model replaced
         // by 1. Cards in slots 1, 2 and 4 with models 11, 13 and 14 give "0,11,1,13,3,1,", so the
         // third card differs from the kernel. Without cards the text stays empty.
         for (qsizetype i = 0; i < cards.size(); ++i)
           text +=
               QStringLiteral("%1,%2,").arg(cards[i].RackSlot - 1).arg(i + 1 == cards.size() ? 1 : cards[i].BoardModel);
         // The text is handed in as if a frame had answered; the comparison must come after it,
         // since it sets the received list against the kernel's cards.
         form->HardwareReceived(0, text);
         form->CompareBoards();
         return form;
       },
       {}},
      {QStringLiteral("TfmTouch"),
       [](TfmMainSetup& main) -> QWidget* {
         // Opens the book as well, so it must come before the module and the designer, which both
         // work through the engine. CloseTouchWindow switches the book away again.
         const int id = OpenFirstTouchPanel(main);
         auto* module = new TdmTouchPanel(main.Session().Engine.get(), &main);
         auto* designer = new TfmTouch(main.Session().Engine.get(), *module, id, &main);
         // The designer holds a reference to the module, so the module may go only after it.
         // Destroying the designer asks for the module's deletion; without this, one module would
         // stay on the main window for each picture.
         QObject::connect(designer, &QObject::destroyed, module, &QObject::deleteLater);
         designer->show();
         return designer;
       },
       CloseTouchWindow},
      {QStringLiteral("TfmAddUserToTouchPanel"),
       [](TfmMainSetup& main) -> QWidget* {
         const int id = OpenFirstTouchPanel(main);
         return new TfmAddUserToTouchPanel(main.Session().Engine.get(), id, &main);
       },
       CloseTouchWindow},
      {QStringLiteral("TfmTouchPanelButton"),
       [](TfmMainSetup& main) -> QWidget* {
         // Called for the book it opens; the panel id is not needed here.
         OpenFirstTouchPanel(main);
         auto* editor = new TfmTouchPanelButton(main.Session().Engine.get(), &main);
         // Starts from the editor's own values, so fields not set here keep what the editor had.
         // The changed copy has no effect until SetEdit hands it back.
         TTouchButtonEdit edit = editor->Edit();
         edit.Name = QStringLiteral("On Air");
         edit.WorkMode = twmToggle;
         edit.IdGroup = 1;
         editor->SetEdit(edit);
         return editor;
       },
       CloseTouchWindow},
      BookEditor(QStringLiteral("TfmSelectLogicLine"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* { return new TfmSelectLogicLine(book, &main); }),
      BookEditor(QStringLiteral("TfmBookMacro"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   // Like the other editors opened through FirstId, this one gets -1 when the
                   // table is empty, and is still opened.
                   return new TfmBookMacro(book, main.Session().Settings,
                                           FirstId(book, QStringLiteral("Macros"), QStringLiteral("IdMacro")), &main);
                 }),
      BookEditor(QStringLiteral("TfmBookSalvo"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmBookSalvo(book, main.Session().Settings,
                                           FirstId(book, QStringLiteral("Salvos"), QStringLiteral("IdSalvo")), &main);
                 }),
      BookEditor(QStringLiteral("TfmBooksIOResource"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmBooksIOResource(
                       book, FirstId(book, QStringLiteral("LogicIOResources"), QStringLiteral("IdLogicIOResource")),
                       &main);
                 }),
      BookEditor(QStringLiteral("TfmLVCScheduleSettings"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmLVCScheduleSettings(
                       book, FirstId(book, QStringLiteral("Schedule"), QStringLiteral("IdSchedule")), false, false,
                       &main);
                 }),
      BookEditor(QStringLiteral("TfmScheduleStatus"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   const int id = FirstId(book, QStringLiteral("Schedule"), QStringLiteral("IdSchedule"));
                   // Unlike the settings editor above, this window is left out when the book has
                   // no schedule, and its entry then returns null.
                   return id < 0 ? nullptr : new TfmScheduleStatus(book, main.Session().Settings, id, &main);
                 }),
      BookEditor(QStringLiteral("TfmBookLogicLine"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmBookLogicLine(
                       book, main.Session().Settings,
                       FirstId(book, QStringLiteral("LogicLines"), QStringLiteral("IdLogicLine")), false, &main,
                       SessionAccessModules(main.Session()), &main.Session().BookSettings());
                 }),
      BookEditor(QStringLiteral("TfmBookPhysicLine"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   // The session may be without a kernel even when a book is open, and then the
                   // frame id is -1.
                   const int rack = main.Session().Kernel ? main.Session().Kernel->GetMasterRackId() : -1;
                   return new TfmBookPhysicLine(
                       book, rack, FirstId(book, QStringLiteral("PhysicLines"), QStringLiteral("IdPhysicLine")), &main);
                 }),
      BookEditor(QStringLiteral("TfmSelelectFrameBoards"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   auto* picker = new TfmSelelectFrameBoards(book.KernelDb(), QString(), &main);
                   picker->FilterBoards(-1);
                   return picker;
                 }),
      BookEditor(QStringLiteral("TfmCrossPoints"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* { return new TfmCrossPoints(book, &main); }),
      BookEditor(QStringLiteral("TfmRouterCrosspoints"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* { return new TfmRouterCrosspoints(book, &main); }),
      BookEditor(QStringLiteral("TfmBookCU"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmBookCU(book, FirstId(book, QStringLiteral("CU"), QStringLiteral("IdCU")), &main);
                 }),
      BookEditor(QStringLiteral("TfmBookVCU"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* { return new TfmBookVCU(book, &main); }),
      BookEditor(QStringLiteral("TfmBookAlarmFunction"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   const int rack = main.Session().Kernel ? main.Session().Kernel->GetMasterRackId() : -1;
                   return new TfmBookAlarmFunction(
                       book, rack, FirstId(book, QStringLiteral("AlarmFunctions"), QStringLiteral("IdAlarmFunction")),
                       &main);
                 }),
      BookEditor(QStringLiteral("TfmBookPanicFunction"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmBookPanicFunction(
                       book, FirstId(book, QStringLiteral("PanicFunctions"), QStringLiteral("IdPanicFunction")), &main);
                 }),
      BookEditor(QStringLiteral("TfmWizard"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   // Pictured on its boards list.
                   auto* wizard = new TfmWizard(book, &main);
                   // The wizard moves on through its own button, so the boards list is filled by
                   // the same code as in use.
                   wizard->btNext->click();
                   return wizard;
                 }),
      BookEditor(QStringLiteral("TfmBookCUIS"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* { return new TfmBookCUIS(book, false, &main); }),
      BookEditor(
          QStringLiteral("TfmBookISTalkover"),
          [](TfmMainSetup& main, TdmBook& book) -> QWidget* { return new TfmBookISTalkover(book, false, &main); }),
      BookEditor(QStringLiteral("TfmCUPassword"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* { return new TfmCUPassword(book, false, &main); }),
      BookEditor(QStringLiteral("TfmBookLocalPanel"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   // A new key; the demo book has no local panel, so the picture
                   // names panel 1.
                   const int panel = FirstId(book, QStringLiteral("LocalPanel"), QStringLiteral("IdLocalPanel"));
                   return new TfmBookLocalPanel(book, panel < 0 ? 1 : panel, -1, false, &main,
                                                SessionAccessModules(main.Session()));
                 }),
      BookEditor(QStringLiteral("TfmModBookData"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmModBookData(
                       book, bdpWorkingGroup,
                       FirstId(book, QStringLiteral("WorkingGroup"), QStringLiteral("IdWorkingGroup")), &main);
                 }),
      BookEditor(QStringLiteral("TfmSetupXYPanel"), XYPanelSetupWindow),
      BookEditor(QStringLiteral("TfmSelectXYPanel"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmSelectXYPanel(AvailableKernelXYPanels(book.Book()), &main);
                 }),
      BookEditor(QStringLiteral("TfmAddUserToPanel"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmAddUserToPanel(
                       book, FirstId(book, QStringLiteral("XYPanel"), QStringLiteral("idXYPanel")), &main);
                 }),
      BookEditor(QStringLiteral("TfmAddUserToPanelKey"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmAddUserToPanelKey(
                       book, FirstId(book, QStringLiteral("XYPanel"), QStringLiteral("idXYPanel")), &main);
                 }),
      BookEditor(QStringLiteral("TfmSelectPanel"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmSelectPanel(book, ppkSalvos, true, &main, main.Session().Resources);
                 }),
      BookEditor(QStringLiteral("TfmSelectActionType"),
                 [](TfmMainSetup& main, TdmBook&) -> QWidget* { return new TfmSelectActionType(&main); }),
      BookEditor(QStringLiteral("TfmDSPSetting"),
                 [](TfmMainSetup& main, TdmBook&) -> QWidget* {
                   // The editors' base form in stored mode with the noise gate's preset list.
                   TdmBookSettings& presets = main.Session().BookSettings();
                   // The settings module belongs to the session and is only lent to the editor;
                   // the preset table set next comes from the same module.
                   auto* editor = new TfmDSPSetting(dspNoiseGate, &presets, &main);
                   editor->SetPresetTable(presets.PresetTable(QStringLiteral("NGPRESET")));
                   return editor;
                 }),
      BookEditor(QStringLiteral("TfmLogicLinesPresets"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   auto* window = new TfmLogicLinesPresets(
                       book, main.Session().BookSettings(), &main, false,
                       FirstId(book, QStringLiteral("LogicLines"), QStringLiteral("IdLogicLine")));
                   window->SetLayerFilter(-1);
                   return window;
                 }),
      BookEditor(QStringLiteral("TfmProcess"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   return new TfmProcess(book, main.Session().BookSettings(), &main);
                 }),
      BookEditor(QStringLiteral("TfmBookDSP"),
                 [](TfmMainSetup& main, TdmBook& book) -> QWidget* {
                   TdmKernel* kernel = main.Session().Kernel.get();
                   // The editor takes the kernel by reference, so a missing kernel has to be
                   // caught before the call.
                   return kernel ? new TfmBookDSP(book, *kernel, &main) : nullptr;
                 }),
      StoredDspEditor(QStringLiteral("TfmDSPTest"), dspTest, "04A01B"),
      StoredDspEditor(QStringLiteral("TfmDSPCompLimiter"), dspCompLimiter, "1625242F19"),
      StoredDspEditor(QStringLiteral("TfmDSPNoiseGate"), dspNoiseGate, "2A03243F15"),
      StoredDspEditor(QStringLiteral("TfmDSPDelay"), dspDelay, "01400302"),
      StoredDspEditor(QStringLiteral("TfmDSPReverb"), dspReverb, "02030A0F"),
      StoredDspEditor(QStringLiteral("TfmDSPEQ"), dspEqualizer, "092A091317001E240B374825"),
      StoredDspEditor(QStringLiteral("TfmDSPHLPF"), dspFilter, "10010400"),
      StoredDspEditor(QStringLiteral("TfmDSPDLP"), dspDlp, "0C01093400180109000030090D05003C090D0000"),
  };
  // The same tag list as in WalkNode, so the pictures and the walk cover the same pages of the
  // book window.
  for (int tag : BookPageTags(true)) entries << BookWindowPage(tag);
  // Pairs the name suffix with the card model to look for in the kernel. The suffix is part of the
  // entry's name, and the TRadioGroup part further down finds its window as
  // "TfmSpecialBoards-QX415", so renaming a family here needs the same change there.
  const std::pair<const char*, int> cardFamilies[] = {
      {"QX401", 1},  {"QX402", 2},  {"QX403", 3},  {"MADI", 11},  {"QX413", 13}, {"QX414", 14}, {"QXRVLN", 113},
      {"QX415", 15}, {"QX416", 16}, {"QX417", 17}, {"QX418", 18}, {"QX419", 19}, {"QX420", 20}};
  for (const auto& [family, model] : cardFamilies) entries << SpecialBoardsPage(family, model);
  // The captions are given to ShowPage as they stand, so they must match the editor's pages. Only
  // the VoIP page passes true, which switches the CU setting on around its picture.
  entries << Module(QStringLiteral("TfmTalmaroSystem"), TfmMainSetup::imgSystem)
          << SystemEditorPage(QStringLiteral("Physical Lines"), false)
          << SystemEditorPage(QStringLiteral("XY Panels"), false)
          << SystemEditorPage(QStringLiteral("NTP Server"), false) << SystemEditorPage(QStringLiteral("VoIP"), true);
  entries << TSetupGalleryEntry{QStringLiteral("TfmRack"),
                                [](TfmMainSetup& main) -> QWidget* {
                                  const int id = FirstRack(main);
                                  // Without a frame there is nothing to draw, so the entry returns
                                  // null instead of making the window with -1.
                                  return id == -1 ? nullptr : TfmRack::CreateForFrame(main.Session(), id, &main);
                                },
                                {}}
          << TSetupGalleryEntry{QStringLiteral("TfmNewBoard"),
                                [](TfmMainSetup& main) -> QWidget* {
                                  const int id = FirstRack(main);
                                  return id == -1 ? nullptr : new TfmNewBoard(main.Session(), id, &main);
                                },
                                {}}
          << TSetupGalleryEntry{QStringLiteral("TfmKernelXYPanel"),
                                [](TfmMainSetup& main) -> QWidget* {
                                  auto* dialog = new TfmKernelXYPanel(main.Session(), -1, &main);
                                  // The sample values go straight into the input fields, so the
                                  // picture shows a filled-in dialog without a stored panel.
                                  dialog->edName->setText(QStringLiteral("Studio desk"));
                                  dialog->edIP->setText(QStringLiteral("10.0.1.40"));
                                  dialog->edMask->setText(QStringLiteral("255.0.0.0"));
                                  return dialog;
                                },
                                {}};
  // These must be in the list before the parts below are added: TIpAddressEdit is pictured in the
  // TfmRackNTPConfig window, which EntryNamed looks up among the entries present at that moment.
  entries << HardwareDialogEntries();
  // The preset list on its own, as the DSP editors' base form shows it, and
  // controls of the program's own, each in a window that shows it.
  entries << WindowPart<TfmPreset>(QStringLiteral("TfmPreset"), EntryNamed(entries, QStringLiteral("TfmDSPSetting")))
          << TSetupGalleryEntry{QStringLiteral("TDSUrlLabel"), AboutLink, {}}
          << WindowPart<TIpAddressEdit>(QStringLiteral("TIpAddressEdit"),
                                        EntryNamed(entries, QStringLiteral("TfmRackNTPConfig")))
          << WindowPart<TRadioGroup>(QStringLiteral("TRadioGroup"),
                                     EntryNamed(entries, QStringLiteral("TfmSpecialBoards-QX415")))
          << WindowPart<TSliderScale>(QStringLiteral("TSliderScale"),
                                      EntryNamed(entries, QStringLiteral("TfmCrossPoints")));
  // The message boxes, each kind with one of the program's short texts.
  entries << MessageBoxEntries<TfmMainSetup>(
      {{QStringLiteral("Confirmation"), Translate(QStringLiteral("Really delete it?")), MsgDlgType::Confirmation,
        mbYesNo, mbNo},
       {QStringLiteral("Warning"), Translate(QStringLiteral("User list empty.")), MsgDlgType::Warning, mbOK,
        MsgDlgButton(0)},
       {QStringLiteral("Information"), Translate(QStringLiteral("Empty Lines!")), MsgDlgType::Information, mbOK,
        MsgDlgButton(0)},
       {QStringLiteral("Error"), Translate(QStringLiteral("Empty Salvo Name")), MsgDlgType::Error, mbOK,
        MsgDlgButton(0)}});
  return entries;
}

// The list is built anew for each call, so its names and texts follow the state of the program at
// that time.
TGalleryResult TSetupGallery::Save(const QString& folder) { return SaveMainGallery(Entries(), main_, folder); }

// Opens one tree node as a click would, records the module that appears and presses the buttons on
// its pages, then closes it. The text in via grows along the path and tells where a window was
// opened from.
void TSetupGallery::WalkNode(TWindowWalk& walk, QTreeWidgetItem* node) {
  TfmMainSetup& main = main_;
  const QString via = QStringLiteral("the tree > ") + node->text(0);
  // Closes separate windows that came up with the node. A docked module also counts as opened, but
  // its window is the main window, and it is kept for the steps below.
  for (const QPointer<QWidget>& opened : walk.Trigger(
           via, [&] { main.SystemTreeChange(node); }, &main))
    if (opened && opened->window() != &main) CloseWindow(opened);
  // A pressed button may close or replace the module, so it is held through a QPointer, which
  // turns null when the object is deleted.
  const QPointer<TSetupModule> module = main.Module();
  if (!module) return;
  if (const QPointer<TBookWindowModule> book = qobject_cast<TBookWindowModule*>(module.data())) {
    walk.Record(via, *book->Window());
    for (int tag : BookPageTags(true)) {
      // Checked anew for each page, because presses on the page before may have removed the
      // window. A page that cannot be shown is passed over.
      if (!book || !module || !book->Window()->ShowPage(tag)) continue;
      // The tool bar serves every page: pressed anew on each.
      QSet<QObject*> page;
      PressEach(walk, via + QStringLiteral(" > ") + BookPage(tag)->Caption, *module->paMain, page);
    }
  } else {
    walk.Record(via, *module);
    // Shared by all pages of this module, unlike the set per page for the book window: a button
    // outside the tabs is met on each page but belongs to the module as a whole.
    QSet<QObject*> done;
    PressEach(walk, via, *module->paMain, done);
    // Then the module's other pages.
    for (QTabWidget* found : module->paMain->findChildren<QTabWidget*>()) {
      // The list of tab widgets was taken before the presses, so an entry may be deleted while the
      // loop runs; the guarded pointer has to be made before the first press on its pages.
      const QPointer<QTabWidget> tabs(found);
      // Module and tabs are tested before count is read, on each round. The count is read again
      // too, since a press may add or remove pages.
      for (int i = 0; module && tabs && i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        PressEach(walk, via + QStringLiteral(" > ") + tabs->tabText(i), *module->paMain, done);
      }
    }
  }
  // Asks the main window again instead of using the pointer from above, as another module may be
  // docked by now. The deferred deletes then run, so the next node starts with the old module
  // gone.
  if (TSetupModule* still = main.Module()) still->CloseModule();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Goes through the menus first and the tree after them, recording the main window before either.
// The windows opened by a menu entry are closed before the next entry is triggered.
void TSetupGallery::Walk(TWindowWalk& walk) {
  TfmMainSetup& main = main_;
  walk.Record(QStringLiteral("the program"), main);
  // The namespace is written out because the class has its own Entries, which would otherwise be
  // found first and takes no actions.
  for (const QPointer<QAction>& entry : talmaro::Entries(main.menuBar()->actions())) {
    // An action may be deleted by what an earlier one did, hence the guarded pointer. Entries that
    // act at once instead of opening a window are not triggered.
    if (!entry || ActsAtOnce(Label(*entry))) continue;
    for (const QPointer<QWidget>& opened : walk.Trigger(
             Label(*entry), [&entry] { entry->trigger(); }, &main))
      CloseWindow(opened);
  }
  // Each kind of node once (the books, a book, the hardware, the security,
  // the backups), found anew each time: closing a module may rebuild the
  // tree.
  QList<int> images;
  // Held in a std::function so that it can call itself. It visits a node before its children, so
  // images met in the order 0, 1, 2, 2, 3 are kept as 0, 1, 2, 3.
  std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* node) {
    const int image = node->data(0, TfmMainSetup::ImageRole).toInt();
    if (!images.contains(image)) images << image;
    for (int i = 0; i < node->childCount(); ++i) collect(node->child(i));
  };
  // The images are gathered completely before the first node is opened; walking the items while
  // modules close could leave the loop with deleted nodes.
  collect(main.Root());
  // Takes the node that FindNode returns for the image at this moment; a kind that has vanished
  // from the tree meanwhile is skipped.
  for (int image : images)
    if (QTreeWidgetItem* node = main.FindNode(image)) WalkNode(walk, node);
}

// Runs the walk and then two steps that Walk does not take itself, and turns what was gathered
// into a result. The names passed at the end are windows that the walk is expected to have met.
TGalleryResult TSetupGallery::Sweep() {
  TWindowWalk walk;
  // The walk needs its main window and the list of windows with a place of their own before the
  // first window is opened, so both are set ahead of Walk.
  walk.Main = &main_;
  // The logon and the about box open in the middle of the screen.
  for (const char* name : {"TfmLogon", "TfmAbout"}) walk.OpensAt.insert(QString::fromLatin1(name), TOpensAt::Screen);
  // The book window's control-unit pages are shown, for their windows too
  // (the sweep's data folder is a copy of its own).
  main_.Session().Settings.WriteBool(QStringLiteral("SHOW"), QStringLiteral("CU"), true);
  Walk(walk);
  TfmMainSetup& main = main_;
  // "Read config from frame" of the books list: its progress window, then
  // the first question, which the walk answers (Cancel: nothing is read).
  if (QTreeWidgetItem* books = main.FindNode(TfmMainSetup::imgBooks)) {
    // Walk has closed its modules by now, so the books module is opened once more for this step.
    main.SystemTreeChange(books);
    // The button is found by its object name; if the module or the button is not there, the step
    // is left out, and the list of expected windows below still names the progress window.
    if (TSetupModule* module = main.Module())
      if (auto* read = module->paMain->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")))
        walk.Trigger(
            QStringLiteral("the tree > Books > ") + Label(*read), [read] { read->click(); }, module->paMain);
    // Closed before the logon is triggered, so that the last step starts from the main window
    // without a module.
    if (TSetupModule* still = main.Module()) still->CloseModule();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The logon of "Change User", cancelled, last: nobody is logged on after
  // it.
  walk.Trigger(
      Label(*main.ChangeUser1), [&main] { main.ChangeUser1->trigger(); }, &main);
  // A window of the menus and of each kind of module, a card's settings,
  // the progress window of "Read config from frame" and the logon.
  return SweepResult(walk, {QStringLiteral("TfmAbout"), QStringLiteral("TfmUserSetup"), QStringLiteral("TfmRack"),
                            QStringLiteral("TfmBookLogicLine"), QStringLiteral("fmSpecialBoards"),
                            QStringLiteral("fmProgress"), QStringLiteral("TfmLogon")});
}

}  // namespace talmaro
