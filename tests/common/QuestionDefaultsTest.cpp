// Enter never destroys: the rule every question of both programs keeps. A
// question is a message box whose answer the code reads and that offers
// more than one answer (or whose buttons the call does not spell out). It
// names the button Enter presses, and that button is the harmless answer:
// No, or Cancel where the box has no No. Enter may answer Yes only where
// the Yes keeps the user's work: the question's text, spelled out in the
// call, asks to save and names nothing that Yes would delete, replace,
// restore, reset, send, stop or lose ("Masks changed. Save changes?").
// Nothing asks past the dialog service (a QMessageBox or a button box with
// Yes and No of its own). Nor does No destroy: a question whose No branch
// deletes offers a Cancel that changes nothing, and Enter presses it.
// Walks every source of src/ and apps/. The data layers ask nothing past
// their engine's questions.

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <vector>

#include "support/SourceFiles.h"

namespace talmaro::test {
namespace {

// One call of MessageDlg: where it is, its arguments as written, and
// whether the code reads its answer.
struct TMessageCall {
  int line = 0;
  QStringList args;
  bool answerRead = false;
};

// The source with its comments blanked out (line breaks kept), so that a
// call in a comment is not taken for code.
QString WithoutComments(const QString& src) {
  QString out = src;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out.at(i);
    if (c == '"' || (c == '\'' && !(i > 0 && out.at(i - 1).isLetterOrNumber()))) {
      for (++i; i < out.size() && out.at(i) != c; ++i)
        if (out.at(i) == '\\') ++i;
      continue;
    }
    if (c != '/' || i + 1 >= out.size()) continue;
    if (out.at(i + 1) == '/') {
      for (; i < out.size() && out.at(i) != '\n'; ++i) out[i] = ' ';
    } else if (out.at(i + 1) == '*') {
      const qsizetype end = out.indexOf(QStringLiteral("*/"), i + 2);
      const qsizetype stop = end < 0 ? out.size() : end + 2;
      for (; i < stop; ++i)
        if (out.at(i) != '\n') out[i] = ' ';
      --i;
    }
  }
  return out;
}

// The index just past the string or character literal that starts at i.
qsizetype PastLiteral(const QString& src, qsizetype i) {
  const QChar quote = src.at(i);
  for (++i; i < src.size() && src.at(i) != quote; ++i)
    if (src.at(i) == '\\') ++i;
  return i + 1;
}

// Every call of MessageDlg in a source (declarations and definitions of
// the function itself left out).
std::vector<TMessageCall> MessageCallsOf(const QString& source) {
  const QString src = WithoutComments(source);
  static const QRegularExpression name(QStringLiteral("(?<![\\w:.>])MessageDlg\\s*\\("));
  std::vector<TMessageCall> calls;
  for (auto it = name.globalMatch(src); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    TMessageCall call;
    call.line = static_cast<int>(src.left(m.capturedStart()).count('\n')) + 1;
    // The arguments, split at the commas outside brackets and literals.
    QString current;
    int depth = 1;
    qsizetype i = m.capturedEnd();
    while (i < src.size() && depth > 0) {
      const QChar c = src.at(i);
      if (c == '"' || (c == '\'' && !src.at(i - 1).isLetterOrNumber())) {
        const qsizetype end = PastLiteral(src, i);
        current += src.mid(i, end - i);
        i = end;
        continue;
      }
      if (c == '(' || c == '[' || c == '{') ++depth;
      if (c == ')' || c == ']' || c == '}') --depth;
      if (depth == 0 || (depth == 1 && c == ',')) {
        call.args << current.simplified();
        current.clear();
      } else {
        current += c;
      }
      ++i;
    }
    if (call.args.value(0).startsWith(QStringLiteral("const "))) continue;  // a declaration
    // The answer is dropped when the call is a statement of its own.
    qsizetype before = m.capturedStart() - 1;
    while (before >= 0 && src.at(before).isSpace()) --before;
    qsizetype after = i;
    while (after < src.size() && src.at(after).isSpace()) ++after;
    const bool statementStart = before < 0 || QStringLiteral(";{})").contains(src.at(before)) ||
                                src.left(before + 1).endsWith(QStringLiteral("else"));
    call.answerRead = !(statementStart && after < src.size() && src.at(after) == ';');
    calls.push_back(call);
  }
  return calls;
}

// The buttons a call spells out, its constants opened up; nullopt when the
// argument is not made of button names alone.
std::optional<QSet<QString>> SpelledButtons(const QString& argument) {
  static const QRegularExpression spelled(
      QStringLiteral("^(static_cast<MsgDlgButtons>\\()?\\s*mb\\w+(\\s*\\|\\s*mb\\w+)*\\s*\\)?$"));
  if (!spelled.match(argument).hasMatch()) return std::nullopt;
  QSet<QString> buttons;
  static const QRegularExpression button(QStringLiteral("mb\\w+"));
  for (auto it = button.globalMatch(argument); it.hasNext();) {
    const QString b = it.next().captured();
    if (b == QLatin1String("mbYesNo"))
      buttons << QStringLiteral("mbYes") << QStringLiteral("mbNo");
    else if (b == QLatin1String("mbYesNoCancel"))
      buttons << QStringLiteral("mbYes") << QStringLiteral("mbNo") << QStringLiteral("mbCancel");
    else if (b == QLatin1String("mbOKCancel"))
      buttons << QStringLiteral("mbOK") << QStringLiteral("mbCancel");
    else
      buttons << b;
  }
  return buttons;
}

// The text of a question when the call spells it out (literals, translated
// or not, joined by "+"); nullopt for a text made elsewhere.
std::optional<QString> SpelledText(const QString& argument) {
  static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
  static const QRegularExpression wrapper(
      QStringLiteral("\\b(Translate|QStringLiteral|QString::fromUtf8|QString::fromLatin1|Tr)\\s*\\(|[()+\\s]"));
  QString rest = argument;
  rest.remove(literal);
  rest.remove(wrapper);
  if (!rest.isEmpty() || !argument.contains('"')) return std::nullopt;
  QString text;
  for (auto it = literal.globalMatch(argument); it.hasNext();) text += it.next().captured(1);
  return text;
}

// A text that names something the Yes would destroy or give up.
bool NamesALoss(const QString& text) {
  static const QRegularExpression loss(
      QStringLiteral("\\b(delet\\w*|remov\\w*|restor\\w*|reset\\w*|send\\w*|sent|stop\\w*|los[et]\\w*|replac\\w*|"
                     "overwrit\\w*|deactivat\\w*|disabl\\w*|disconnect\\w*|cancel\\w*|clos\\w*|exit\\w*|quit|"
                     "download\\w*|clear\\w*|purg\\w*|eras\\w*|discard\\w*|paus\\w*|execut\\w*|change|assign\\w*|"
                     "unprotect\\w*|regenerat\\w*|set|undone)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return loss.match(text).hasMatch();
}

// What is wrong with a call; empty when it keeps the rule (or asks nothing).
QString QuestionFault(const TMessageCall& call) {
  if (!call.answerRead || call.args.size() < 3) return {};
  const std::optional<QSet<QString>> buttons = SpelledButtons(call.args[2]);
  if (buttons && buttons->size() < 2) return {};
  if (call.args.size() < 4) return QStringLiteral("names no button for Enter");
  const QString given = call.args[3];
  if (buttons && !buttons->contains(given)) return QStringLiteral("names a default that is not one of its buttons");
  const QString harmless = !buttons || buttons->contains(QStringLiteral("mbNo")) ? QStringLiteral("mbNo")
                           : buttons->contains(QStringLiteral("mbCancel"))       ? QStringLiteral("mbCancel")
                                                                                 : QString();
  if (given == harmless || (!buttons && given == QLatin1String("mbCancel"))) return {};
  const std::optional<QString> text = SpelledText(call.args[0]);
  if (!text) return QStringLiteral("lets Enter answer %1 to a question whose text it does not spell out").arg(given);
  static const QRegularExpression save(QStringLiteral("\\bsave\\b"), QRegularExpression::CaseInsensitiveOption);
  if (!save.match(*text).hasMatch() || NamesALoss(*text))
    return QStringLiteral("lets Enter answer %1 to \"%2\"").arg(given, *text);
  return {};
}

// Asking past the dialog service: Qt's own questions and Yes/No buttons.
QStringList QuestionsPastTheService(const QString& source) {
  static const QRegularExpression own(
      QStringLiteral("QMessageBox::(question|warning|critical)\\s*\\(|QMessageBox::(StandardButton::)?(Yes|No)\\b|"
                     "QDialogButtonBox::(StandardButton::)?(Yes|No)\\b"));
  const QString src = WithoutComments(source);
  QStringList found;
  for (auto it = own.globalMatch(src); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    found << QStringLiteral("line %1: %2").arg(src.left(m.capturedStart()).count('\n') + 1).arg(m.captured());
  }
  return found;
}

// --- answers that destroy -----------------------------------------------------------

// The text from the bracket at Open to its match (both left out); Open is
// moved past the match.
QString Bracketed(const QString& src, qsizetype& open) {
  const QChar left = src.at(open);
  const QChar right = left == '(' ? ')' : '}';
  int depth = 0;
  const qsizetype start = open + 1;
  for (qsizetype i = open; i < src.size(); ++i) {
    const QChar c = src.at(i);
    if (c == '"' || (c == '\'' && !src.at(i - 1).isLetterOrNumber())) {
      i = PastLiteral(src, i) - 1;
      continue;
    }
    if (c == left) ++depth;
    if (c == right && --depth == 0) {
      open = i + 1;
      return src.mid(start, i - start);
    }
  }
  open = src.size();
  return src.mid(start);
}

// The statement or block that starts at I (after blanks); I is moved past
// it. An "if" statement takes its condition, body and any else.
QString StatementAt(const QString& src, qsizetype& i) {
  while (i < src.size() && src.at(i).isSpace()) ++i;
  if (i >= src.size()) return {};
  if (src.at(i) == '{') return Bracketed(src, i);
  if (src.mid(i, 2) == QLatin1String("if") && !src.at(i + 2).isLetterOrNumber()) {
    const qsizetype start = i;
    i = src.indexOf('(', i);
    if (i < 0) return {};
    Bracketed(src, i);
    StatementAt(src, i);
    qsizetype after = i;
    while (after < src.size() && src.at(after).isSpace()) ++after;
    if (src.mid(after, 4) == QLatin1String("else") && !src.at(after + 4).isLetterOrNumber()) {
      i = after + 4;
      StatementAt(src, i);
    }
    return src.mid(start, i - start);
  }
  const qsizetype start = i;
  while (i < src.size() && src.at(i) != ';') {
    if (src.at(i) == '"') {
      i = PastLiteral(src, i);
      continue;
    }
    if (src.at(i) == '(') {
      Bracketed(src, i);
      continue;
    }
    ++i;
  }
  ++i;
  return src.mid(start, i - start);
}

// Code that deletes what the kernel or a book holds.
bool Destroys(const QString& code) {
  static const QRegularExpression deletion(
      QStringLiteral("\\b(Delete\\w*|Remove\\w*Data|DeleteRow)\\s*\\(|DELETE\\s+FROM|DROP\\s+TABLE"));
  return deletion.match(code).hasMatch();
}

// Questions (MessageDlg, or a wrapper "ask"/"Ask" handed the text) whose No
// leads to a deletion while the box offers no harmless Cancel under Enter:
// an "if" on the answer whose No branch deletes, also when the answer was
// kept in a variable first.
QStringList NoAnswersThatDestroy(const QString& source) {
  const QString src = WithoutComments(source);
  static const QRegularExpression question(QStringLiteral("(?<![\\w:.>])(MessageDlg|ask|Ask)\\s*\\("));
  static const QRegularExpression kept(
      QStringLiteral("(\\w+)\\s*=\\s*(?:[\\w\\s]*\\?\\s*)?(MessageDlg|ask|Ask)\\s*\\("));
  // A question offers a way out when Cancel is among its arguments and is
  // the one Enter presses.
  const auto hasWayOut = [](const QString& args) { return args.trimmed().endsWith(QLatin1String("mbCancel")); };
  QStringList found;
  const auto check = [&](qsizetype at, const QString& condition, const QString& args, const QString& answer) {
    if (hasWayOut(args)) return;
    qsizetype i = src.indexOf('(', at);
    Bracketed(src, i);
    const qsizetype thenStart = i;
    const QString thenBody = StatementAt(src, i);
    Q_UNUSED(thenStart);
    QString elseBody;
    qsizetype after = i;
    while (after < src.size() && src.at(after).isSpace()) ++after;
    if (src.mid(after, 4) == QLatin1String("else") && !src.at(after + 4).isLetterOrNumber()) {
      after += 4;
      elseBody = StatementAt(src, after);
    }
    const QString c = QString(condition).remove(QRegularExpression(QStringLiteral("\\s")));
    const bool noIsTrue = c.contains(answer + QLatin1String("!=mrYes")) ||
                          c.contains(answer + QLatin1String("==mrNo")) || c.startsWith(QLatin1String("!") + answer);
    const QString noPath = noIsTrue ? thenBody : elseBody;
    if (Destroys(noPath)) found << QStringLiteral("line %1: No deletes").arg(src.left(at).count('\n') + 1);
  };
  static const QRegularExpression ifs(QStringLiteral("\\bif\\s*\\("));
  QMap<QString, QString> variables;  // a kept answer and its question's arguments
  for (auto it = kept.globalMatch(src); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    qsizetype open = m.capturedEnd() - 1;
    variables.insert(m.captured(1), Bracketed(src, open));
  }
  for (auto it = ifs.globalMatch(src); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    qsizetype open = m.capturedEnd() - 1;
    const QString condition = Bracketed(src, open);
    const QRegularExpressionMatch q = question.match(condition);
    if (q.hasMatch()) {
      qsizetype args = q.capturedEnd() - 1;
      const QString call = q.captured(1) + QLatin1Char('(') + Bracketed(condition, args) + QLatin1Char(')');
      check(m.capturedStart(), condition.mid(q.capturedStart()), call, QString());
      continue;
    }
    for (auto v = variables.cbegin(); v != variables.cend(); ++v)
      if (QRegularExpression(QStringLiteral("\\b") + v.key() + QStringLiteral("\\b")).match(condition).hasMatch())
        check(m.capturedStart(), condition, v.value(), v.key());
  }
  return found;
}

// The faults of one source, each with its line.
QStringList FaultsOf(const QString& source) {
  QStringList faults;
  for (const TMessageCall& call : MessageCallsOf(source)) {
    const QString fault = QuestionFault(call);
    if (!fault.isEmpty()) faults << QStringLiteral("line %1: %2").arg(call.line).arg(fault);
  }
  return faults + QuestionsPastTheService(source) + NoAnswersThatDestroy(source);
}

// The calls of the dialog service in a source, each with its line: a data
// layer that made one would show a box of its own.
QStringList DialogCallsOf(const QString& source) {
  static const QRegularExpression call(
      QStringLiteral("(?<![\\w:.>])(?:talmaro::)?(MessageDlg|ShowMessage|InputQuery|Dialogs)\\s*\\("));
  const QString src = WithoutComments(source);
  QStringList found;
  for (auto it = call.globalMatch(src); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    found << QStringLiteral("line %1: %2").arg(src.left(m.capturedStart()).count('\n') + 1).arg(m.captured(1));
  }
  return found;
}

TEST(QuestionDefaults, EnterAnswersEveryQuestionOfBothProgramsHarmlessly) {
  const QString root = SourceTree();
  ASSERT_FALSE(root.isEmpty());
  QStringList faults;
  int questions = 0;
  for (const QString& name : SourceFiles({QStringLiteral("src"), QStringLiteral("apps")})) {
    // The service itself shows Qt's boxes.
    if (name.startsWith(QStringLiteral("src/platform/DialogService"))) continue;
    QFile f(root + '/' + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString source = QString::fromUtf8(f.readAll());
    for (const TMessageCall& call : MessageCallsOf(source))
      if (call.answerRead && call.args.size() > 3) ++questions;
    for (const QString& fault : FaultsOf(source)) faults << name + ':' + fault;
  }
  EXPECT_GT(questions, 50) << "the questions were not found under " << root.toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The walk itself: each fault it looks for, and what it lets pass.
TEST(QuestionDefaults, TheWalkFindsEachFault) {
  struct Case {
    const char* what;
    const char* source;
    const char* fault;  // "" when the source keeps the rule
  };
  const Case cases[] = {
      {"a deletion without a default",
       "if (MessageDlg(Translate(QStringLiteral(\"Really delete frame?\")), MsgDlgType::Confirmation, mbYesNo) != "
       "mrYes)\n  return;",
       "line 1: names no button for Enter"},
      {"a deletion that defaults to No",
       "if (MessageDlg(Translate(QStringLiteral(\"Really delete frame?\")), MsgDlgType::Confirmation, mbYesNo, "
       "mbNo) != mrYes) return;",
       ""},
      {"a restore that defaults to Yes",
       "x;\nconst int a = MessageDlg(Translate(QStringLiteral(\"Restore current configuration from selected "
       "backup?\")),"
       "\n    MsgDlgType::Warning, mbYesNoCancel, mbYes);",
       "line 2: lets Enter answer mbYes to \"Restore current configuration from selected backup?\""},
      {"Yes on a question that does not say what it does",
       "if (MessageDlg(Translate(QStringLiteral(\"Are you sure?\")), MsgDlgType::Confirmation, mbYesNo, mbYes) != "
       "mrYes) return;",
       "line 1: lets Enter answer mbYes to \"Are you sure?\""},
      {"Yes on saving that loses something",
       "if (MessageDlg(Tr(\"Save and reset the frame?\"), t, mbYesNo, mbYes) != mrYes) return;",
       "line 1: lets Enter answer mbYes to \"Save and reset the frame?\""},
      {"a question kept to Yes where Yes keeps the work",
       "const int a = MessageDlg(Translate(QStringLiteral(\"Masks changed. Save changes?\")), MsgDlgType::Warning, "
       "mbYesNoCancel, mbYes);",
       ""},
      {"Yes on a text made elsewhere", "return MessageDlg(question, MsgDlgType::Warning, mbYesNo, mbYes) == mrYes;",
       "line 1: lets Enter answer mbYes to a question whose text it does not spell out"},
      {"a box of Yes and Cancel that defaults to Cancel",
       "const int answer =\n  MessageDlg(Translate(QStringLiteral(\"Really Delete Touch Panel?\")), "
       "MsgDlgType::Warning, mbYes | mbCancel, mbCancel);",
       ""},
      {"a default that is not one of the buttons",
       "if (MessageDlg(question, MsgDlgType::Confirmation, mbOKCancel, mbNo) != mrOk) return;",
       "line 1: names a default that is not one of its buttons"},
      {"OK of OK and Cancel on a removal",
       "if (MessageDlg(Translate(QStringLiteral(\"Really delete user?\")), MsgDlgType::Confirmation, mbOKCancel, "
       "mbOK) != mrOk) return;",
       "line 1: lets Enter answer mbOK to \"Really delete user?\""},
      {"buttons a wrapper is handed, without a default",
       "bool Ask(const QString& text, int buttons) {\n  return MessageDlg(text, MsgDlgType::Warning, "
       "static_cast<MsgDlgButtons>(buttons)) == mrYes;\n}",
       "line 2: names no button for Enter"},
      {"buttons a wrapper is handed, defaulting to No",
       "return MessageDlg(text, MsgDlgType::Warning, static_cast<MsgDlgButtons>(buttons), mbNo) == mrYes;", ""},
      {"a refusal whose answer nobody reads", "if (!ok) MessageDlg(text, check.Type, check.Buttons);", ""},
      {"a message box", "MessageDlg(Translate(QStringLiteral(\"Backup done, ok?\")), MsgDlgType::Information, mbOK);",
       ""},
      {"a question in a comment", "// if (MessageDlg(Tr(\"Delete?\"), t, mbYesNo) == mrYes) go();", ""},
      {"a text with commas and brackets",
       "if (MessageDlg(Tr(\"Really delete view %s (all of it), now?\").replace(\"%s\", n), t, mbYesNo) != mrYes) {}",
       "line 1: names no button for Enter"},
      {"the service's own declaration", "int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons b);", ""},
      {"Qt's own question", "if (QMessageBox::question(this, t, q) == QMessageBox::Yes) go();",
       "line 1: QMessageBox::question("},
      // Answers followed to what they do.
      {"a No that deletes through a wrapper",
       "if (compatible && ask(Translate(QStringLiteral(\"Compatible cards! Change board model in Kernel?\")))) {\n"
       "  Replace();\n} else {\n  DeleteRow(row);\n}",
       "line 1: No deletes"},
      {"a No that deletes, answer kept",
       "const int a = MessageDlg(Tr(\"Keep the card?\"), t, mbYesNo, mbNo);\nx();\nif (a == mrNo) "
       "kernel.DeleteBoardData(id);",
       "line 3: No deletes"},
      {"a No that deletes, the question negated",
       "if (MessageDlg(Tr(\"Keep the lines?\"), t, mbYesNo, mbNo) != mrYes) { ExecSql(db, \"DELETE FROM Lines\"); }",
       "line 1: No deletes"},
      {"a No that deletes behind a Cancel under Enter",
       "const int a = ask(Tr(\"Change the model?\"), mbYesNoCancel, mbCancel);\nif (a == mrYes) Replace();\n"
       "else if (a == mrNo) DeleteRow(row);",
       ""},
      {"a Yes that deletes",
       "if (MessageDlg(Tr(\"Really delete?\"), t, mbYesNo, mbNo) == mrYes) DeleteRow(r); else go();", ""},
  };
  for (const Case& c : cases) {
    const QStringList faults = FaultsOf(QString::fromUtf8(c.source));
    if (*c.fault)
      EXPECT_EQ(faults.value(0), QString::fromUtf8(c.fault)) << c.what;
    else
      EXPECT_TRUE(faults.isEmpty()) << c.what << ": " << faults.join('\n').toStdString();
  }
}

// The data layers (the database library and the core of the controller
// link) ask and tell only through their engine's questions
// (database/UserQuestions.h), which the programs install and which take
// the safe answer, logged, where nobody can be asked: none of their
// sources calls the dialog service. The walk itself: a call is found, a
// question through the engine's questions or a call in a comment is not.
TEST(QuestionDefaults, TheDataLayersAskOnlyThroughTheirQuestions) {
  const struct {
    const char* source;
    const char* found;  // "" when the source calls no dialog
  } cases[] = {
      {"if (MessageDlg(Tr(\"Delete?\"), t, mbYesNo, mbNo) == mrYes) go();", "line 1: MessageDlg"},
      {"x();\ntalmaro::ShowMessage(text);", "line 2: ShowMessage"},
      {"while (InputQuery(caption, prompt, value)) {}", "line 1: InputQuery"},
      {"Dialogs().MessageDlg(text, t, mbOK);", "line 1: Dialogs"},
      {"if (Engine().Questions().Confirm(text, TChoices::YesNo) == TAnswer::Yes) go();", ""},
      {"questions.Inform(text, TNoticeKind::Warning);", ""},
      {"// MessageDlg(text, t, mbOK);", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DialogCallsOf(QString::fromUtf8(c.source)).value(0), c.found) << c.source;

  const QString root = SourceTree();
  ASSERT_FALSE(root.isEmpty());
  const QStringList sources = SourceFiles({QStringLiteral("src/database"), QStringLiteral("src/control/core")});
  EXPECT_GT(sources.size(), 50) << "the data layers' sources were not found under " << root.toStdString();
  QStringList calls;
  for (const QString& name : sources) {
    QFile f(root + '/' + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    for (const QString& call : DialogCallsOf(QString::fromUtf8(f.readAll()))) calls << name + ':' + call;
  }
  EXPECT_TRUE(calls.isEmpty()) << calls.join('\n').toStdString();
}

}  // namespace
}  // namespace talmaro::test
