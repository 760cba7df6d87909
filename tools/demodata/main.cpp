// demodata: makes the demo data folder (kernel, active book, demo user).
//
//   demodata [--replace] [--templates DIR] [--voip] [--long-names] FOLDER
//
// FOLDER becomes a data folder as the programs expect it in "matrix/" beside
// them. Progress goes to standard output, errors to standard error; the exit
// code is 0 on success, 1 on failure, 2 for a wrong command line.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "demodata/DemoData.h"
#include "platform/DialogService.h"

namespace {

// Messages of the data modules are printed; questions get their safe
// answer, as nobody is there to answer them.
class TConsoleDialogs : public talmaro::DialogService {
 public:
  int MessageDlg(const QString& text, talmaro::MsgDlgType, talmaro::MsgDlgButtons buttons) override {
    Print(text);
    return talmaro::SafeAnswer(buttons);
  }
  void ShowMessage(const QString& text) override { Print(text); }
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }

 private:
  static void Print(const QString& text) { std::fprintf(stderr, "demodata: %s\n", qPrintable(text)); }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("demodata"));
  app.setApplicationVersion(QStringLiteral(TALMARO_VERSION_STRING));
  talmaro::SetDialogService(std::make_unique<TConsoleDialogs>());

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Makes a demo data folder: a kernel with one frame and cards of several families, an active book with "
      "logic lines, layers, a salvo and a macro, and the operator \"demo\" with an empty password."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption replace(QStringLiteral("replace"),
                                   QStringLiteral("Replace FOLDER when it is already a data folder."));
  const QCommandLineOption templates(QStringLiteral("templates"),
                                     QStringLiteral("Folder of EmptyKernel.zdb and EmptyBook.zdb (default: "
                                                    "matrix/Empty/ beside this program)."),
                                     QStringLiteral("DIR"));
  const QCommandLineOption voip(QStringLiteral("voip"), QStringLiteral("Add a VoIP card of two channels."));
  const QCommandLineOption longNames(
      QStringLiteral("long-names"),
      QStringLiteral("Make every name as long as the database holds it and the schedules' times of every digit."));
  parser.addOption(voip);
  parser.addOption(longNames);
  parser.addOption(replace);
  parser.addOption(templates);
  parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The data folder to make."));
  parser.process(app);
  if (parser.positionalArguments().size() != 1) {
    std::fprintf(stderr, "demodata: give exactly one FOLDER (see --help)\n");
    return 2;
  }

  talmaro::TDemoDataOptions options;
  options.Folder = parser.positionalArguments().first();
  options.Replace = parser.isSet(replace);
  options.TemplateFolder = parser.value(templates);
  options.VoIP = parser.isSet(voip);
  options.LongNames = parser.isSet(longNames);
  talmaro::TDemoDataBuilder builder(options);
  builder.OnProgress = [](const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
  };
  if (!builder.Build()) {
    std::fprintf(stderr, "demodata: %s\n", qPrintable(builder.ErrorText()));
    return 1;
  }
  return 0;
}
