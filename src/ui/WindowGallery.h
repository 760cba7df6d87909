#pragma once
// The gallery of a program: each of its windows opened once on the running
// program and saved as a picture "<window>.png", so that the windows can be
// looked at without a display (scripts/gallery.sh runs a program offscreen
// on fresh demo data with "--gallery FOLDER"). Each program lists its own
// windows; opening, picturing, freeing and the reporting of the windows
// that did not open are shared here.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

#include "ui/WindowDialogs.h"

class QWidget;

namespace talmaro {

struct TGalleryWindow {
  // The window's name: the picture's file name without ".png".
  QString Name;
  // Opens the window (not necessarily shown); null when it did not open.
  std::function<QWidget*()> Open;
  // Closes it after the picture. Without one the window is freed, unless it
  // is the gallery's kept window (the program's main window).
  std::function<void(QWidget*)> Close;
};

// What a gallery run found.
struct TGalleryResult {
  // The windows that did not open or could not be saved.
  QStringList Failed;
  // The layout check of every window that opened: one line per cut text,
  // squeezed list, read-only field that takes typing or one-item list shown
  // blank, "<window>: <finding>".
  QStringList Findings;
  int Checked = 0;
  int CutTexts = 0;
  int SqueezedLists = 0;
  // Under a window manager (ui/FrameCheck.h): titles the title bar cuts,
  // frames reaching past the screen.
  int CutTitles = 0;
  int OffScreen = 0;
  // Read-only fields that take the keyboard focus or look as if they took
  // typing; drop-down lists of one item that show none.
  int TypingFields = 0;
  int BlankChoices = 0;
  // The sweep's (--sweep): windows over the main window's menu bar, and away
  // from the place they open at.
  int OverMenu = 0;
  int AwayFromPlace = 0;
  // Windows that did not say they were placed within their time
  // (kSettleLimitSeconds; ui/TitleFit.h), and windows whose size once
  // placed was not the size they showed at.
  int NotSettled = 0;
  int Resized = 0;

  // "N windows checked, M cut texts, K squeezed lists, T cut titles, O off
  // the screen, R read-only fields taking typing, B one-item lists shown
  // blank, U not settled, Z resized after they showed"; for the sweep "N
  // windows checked, O off the screen, C over the main menu, P away from
  // their place, U not settled".
  QString Summary() const;
  bool Passed() const {
    return Failed.isEmpty() && CutTexts == 0 && SqueezedLists == 0 && CutTitles == 0 && OffScreen == 0 &&
           TypingFields == 0 && BlankChoices == 0 && OverMenu == 0 && AwayFromPlace == 0 && NotSettled == 0 &&
           Resized == 0;
  }
  bool Sweep = false;
};

// How long a check waits for a window to say it is placed.
inline constexpr int kSettleLimitSeconds = 20;

// The finding of a window that did not say it was placed in time.
QString NotSettledFinding();

// Opens each window, waits until it says it is placed (ui/TitleFit.h;
// one that does not within kSettleLimitSeconds is named "not settled" and
// checked no further), finds whether its size then is the one it showed at
// ("resized after it showed"), saves it as Folder/<name>.png, checks its
// layout (ui/LayoutCheck.h) and, on an X server, its frame
// (ui/FrameCheck.h; the picture then shows the frame as the window manager
// draws it), and closes it; every name fails when the folder cannot be
// made. A window that is a child of an MDI area is pictured and checked
// with its frame. Kept is never freed.
TGalleryResult SaveGallery(const QList<TGalleryWindow>& windows, const QString& folder, const QWidget* kept);

// A window of a program's gallery, opened on the program's started main
// window TMain.
template <class TMain>
struct TMainGalleryEntry {
  QString Name;
  std::function<QWidget*(TMain&)> Open;
  // Optional, as in TGalleryWindow.
  std::function<void(TMain&, QWidget*)> Close;
};

// SaveGallery for windows opened on the main window, which is kept.
template <class TMain>
TGalleryResult SaveMainGallery(const QList<TMainGalleryEntry<TMain>>& entries, TMain& main, const QString& folder) {
  QList<TGalleryWindow> windows;
  for (const TMainGalleryEntry<TMain>& entry : entries) {
    std::function<void(QWidget*)> close;
    if (entry.Close) close = [&main, c = entry.Close](QWidget* window) { c(main, window); };
    windows << TGalleryWindow{entry.Name, [&main, open = entry.Open] { return open(main); }, close};
  }
  return SaveGallery(windows, folder, &main);
}

// A message box of the dialog service as a program shows it: a short text
// of the program's own makes the narrowest box, whose title bar has the
// least room. Pictured as "QMessageBox-<Kind>".
struct TGalleryMessage {
  QString Kind;
  QString Text;
  MsgDlgType Type;
  MsgDlgButtons Buttons;
  MsgDlgButton Default;
};

template <class TMain>
QList<TMainGalleryEntry<TMain>> MessageBoxEntries(const QList<TGalleryMessage>& messages) {
  QList<TMainGalleryEntry<TMain>> entries;
  for (const TGalleryMessage& m : messages)
    entries << TMainGalleryEntry<TMain>{
        QStringLiteral("QMessageBox-") + m.Kind,
        [m](TMain& main) -> QWidget* { return NewMessageBox(m.Text, m.Type, m.Buttons, m.Default, &main); },
        {}};
  return entries;
}

// Takes "--gallery FOLDER" out of a program's arguments; answers the
// folder, empty when the option is not given.
QString TakeGalleryFolder(QStringList& arguments);
// Takes "--sweep" out of a program's arguments: the program then walks its
// windows as a person opens them and checks where each opens (the
// programs' Sweep, ui/WindowWalk.h), run as a gallery is.
bool TakeSweepOption(QStringList& arguments);

// How a program runs its gallery from its event loop once its main window
// has started.
struct TGalleryRun {
  // The main window's name, reported when the program never got started.
  QString MainName;
  // What the lines on standard error begin with ("sweep" for the sweep).
  QString Prefix = QStringLiteral("gallery");
  // True once the main window has started; Stopped: it never will (its
  // start-up ended the program).
  std::function<bool()> Started;
  std::function<bool()> Stopped;
  // Saves and checks the pictures.
  std::function<TGalleryResult()> Save;
};

// Waits in the event loop (polling, at most two minutes) for the start,
// then saves the pictures, names on standard error each window that failed
// ("gallery: NAME did not open") and each layout finding ("gallery: NAME:
// cut text: ..."), then the summary line, and ends the event loop with 0
// when every window opened with nothing found, 1 otherwise. GalleryRan() tells afterwards whether it got
// that far.
void RunGalleryWhenStarted(const TGalleryRun& run);
bool GalleryRan();
// For a program whose start-up ended before the gallery ran: names the main
// window on standard error and answers the exit code 1.
int GalleryNotStarted(const QString& mainName);

}  // namespace talmaro
