/*
 * Collects the program's version strings and file facts and shows them in a modal box. The free
 * functions make missing data presentable: a missing string becomes a message, a missing file an
 * invalid date and then an empty label. The constructor only builds the labels, still empty;
 * LoadInfo fills them, so it has to run before the box is shown, as ShowAboutBox does. A mouse
 * release on the picture reaches eventFilter and ends the box just as the Close button does.
 */
#include "setup/shell/uAbout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/CryptoAPI.h"
#include "common/udmResources.h"
#include "platform/ProgramPaths.h"
#include "setup/shell/DSurllabel.h"
#include "ui/TitleFit.h"

namespace talmaro {

TVersionInfo ProgramVersionInfo() {
  // The macro has to be a string literal, since QStringLiteral works at compile time. The same
  // text serves as file version and product version.
  const QString version = QStringLiteral(TALMARO_VERSION_STRING);
  return {{QStringLiteral("CompanyName"), QStringLiteral("Talmaro project")},
          {QStringLiteral("FileDescription"), QStringLiteral("Talmaro Setup")},
          {QStringLiteral("FileVersion"), version},
          {QStringLiteral("LegalCopyright"), QStringLiteral("Copyright (C) the Talmaro project")},
          {QStringLiteral("OriginalFilename"), QStringLiteral("TalmaroSetup")},
          {QStringLiteral("ProductName"), QStringLiteral("Talmaro")},
          {QStringLiteral("ProductVersion"), version}};
}

// An empty map and a missing key get different messages. A key present with an empty value counts
// as missing, because value() returns an empty string in both cases. Longer values are cut to 261
// characters.
QString GetVersionInfoValue(const TVersionInfo& info, const QString& key) {
  if (info.isEmpty()) return Translate(QStringLiteral("Sorry, no VersionInfo available in this executable!"));
  const QString value = info.value(key);
  if (value.isEmpty()) return Translate(QStringLiteral("This information is not available in this executable!"));
  return value.left(261);
}

QDateTime GetFileDateTime(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.exists()) return {};
  return info.lastModified();
}

QString FileDateText(const QDateTime& time) {
  // GetFileDateTime returns an invalid time for a missing file, which leaves the date label blank.
  if (!time.isValid()) return QString();
  const QLocale locale;
  QString text = locale.toString(time.date(), QLocale::ShortFormat);
  // Seconds and milliseconds count too: a file changed at 00:00:01 still gets its time.
  if (time.time() != QTime(0, 0)) text += QLatin1Char(' ') + locale.toString(time.time(), QLocale::LongFormat);
  return text;
}

namespace {

// The picture with the fields laid out on it. A label's own size hints
// know only its text: these take the fields' layout, so that every caption
// and value keeps a whole line, and never go below the picture's size.
class TPicture : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override { return Fit(layout() ? layout()->totalSizeHint() : QSize()); }
  QSize minimumSizeHint() const override { return Fit(layout() ? layout()->totalMinimumSize() : QSize()); }

 private:
  // Takes the larger value for width and height separately: fields of 500 x 200 give 500 x 320.
  // Without a layout the invalid QSize() of -1 x -1 gives 460 x 320.
  static QSize Fit(const QSize& fields) { return fields.expandedTo(QSize(460, 320)); }
};

}  // namespace

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
  setObjectName(QStringLiteral("fmAbout"));
  setWindowTitle(Translate(QStringLiteral("About")));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Image1 = new TPicture(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAutoFillBackground(true);
  QPalette pal = Image1->palette();
  pal.setColor(QPalette::Window, QColor(0, 0, 96));
  pal.setColor(QPalette::WindowText, Qt::white);
  Image1->setPalette(pal);
  // A plain label has no click signal, so the picture's mouse events are watched through
  // eventFilter.
  Image1->installEventFilter(this);
  outer->addWidget(Image1);
  auto* grid = new QGridLayout(Image1);
  grid->setContentsMargins(24, 16, 16, 16);
  SpeedButton1 = new QToolButton(Image1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(Translate(QStringLiteral("Close")));
  SpeedButton1->setAutoRaise(true);
  // A button draws its caption in the button's colours, not the window's:
  // white on the picture's navy, as the captions beside it.
  QPalette buttonPal = SpeedButton1->palette();
  for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Window})
    buttonPal.setColor(role, pal.color(QPalette::Window));
  for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText})
    buttonPal.setColor(role, pal.color(QPalette::WindowText));
  SpeedButton1->setPalette(buttonPal);
  connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::accept);
  grid->addWidget(SpeedButton1, 0, 1, Qt::AlignRight);
  int row = 1;
  // Adds one field as two rows across both columns, caption above value, and moves row on by two.
  // With row starting at 1, the nine fields fill rows 1 to 18 and the link lands in row 19. The
  // new value label is stored in the caller's member through the reference; captionOut is passed
  // only where the caption is needed later.
  auto field = [&](const char* caption, const char* name, QLabel*& value, QLabel** captionOut = nullptr) {
    auto* c = new QLabel(Translate(QString::fromUtf8(caption)), Image1);
    QFont f = c->font();
    f.setBold(true);
    c->setFont(f);
    value = new QLabel(Image1);
    value->setObjectName(QString::fromLatin1(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(c, row++, 0, 1, 2);
    grid->addWidget(value, row++, 0, 1, 2);
    if (captionOut) *captionOut = c;
  };
  field("Company Name", "lb0", lb0);
  field("Description", "lb1", lb1);
  field("Version", "lb2", lb2);
  field("Date", "lb3", lb3);
  field("MD5", "lb8", lb8);
  field("Copyright", "lb4", lb4);
  field("Filename", "lb5", lb5);
  field("Product", "lb6", lb6);
  field("Prod. Version", "lb7", lb7, &lbProdVersion);
  // Caption and value are hidden together; LoadInfo still fills lb7.
  lbProdVersion->hide();
  lb7->hide();
  auto* link = new QHBoxLayout();
  auto* icon = new QLabel(Image1);
  icon->setFixedSize(16, 16);
  icon->setAutoFillBackground(true);
  QPalette iconPal = icon->palette();
  iconPal.setColor(QPalette::Window, QColor(90, 160, 255));
  icon->setPalette(iconPal);
  link->addWidget(icon);
  lbUrl = new TDSUrlLabel(Image1);
  lbUrl->setObjectName(QStringLiteral("lbUrl"));
  lbUrl->setText(QString::fromLatin1(kProjectHost));
  lbUrl->URL = QString::fromLatin1(kProjectUrl);
  link->addWidget(lbUrl);
  link->addStretch(1);
  grid->addLayout(link, row++, 0, 1, 2);
}

void TfmAbout::LoadInfo(const TVersionInfo& info, const QString& programFile) {
  const QString file = programFile.isEmpty() ? ProgramFilePath() : programFile;
  lb0->setText(GetVersionInfoValue(info, QStringLiteral("CompanyName")));
  lb1->setText(GetVersionInfoValue(info, QStringLiteral("FileDescription")));
  lb2->setText(GetVersionInfoValue(info, QStringLiteral("FileVersion")));
  lb3->setText(FileDateText(GetFileDateTime(file)));
  lb4->setText(GetVersionInfoValue(info, QStringLiteral("LegalCopyright")));
  lb5->setText(GetVersionInfoValue(info, QStringLiteral("OriginalFilename")));
  lb6->setText(GetVersionInfoValue(info, QStringLiteral("ProductName")));
  lb7->setText(GetVersionInfoValue(info, QStringLiteral("ProductVersion")));
  QString digest;
  // The digest is shown only when FileDigest returns 0; otherwise lb8 keeps its text, which is
  // blank after construction.
  if (FileDigest(259, file, digest) == 0) lb8->setText(digest.toUpper());
}

bool TfmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
    accept();
    // Returning true keeps the release from going on to the label; other events pass to QDialog.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowAboutBox(QWidget* from) {
  // A box of its own, centred on the screen (the one of the window it was
  // asked from), not over that window.
  TfmAbout about;
  // Placement and screen have to be set before exec, which shows the box and returns only when it
  // is closed.
  SetOpensAt(about, TOpensAt::Screen);
  if (from && from->screen()) about.setScreen(from->screen());
  about.LoadInfo();
  about.exec();
}

}  // namespace talmaro
