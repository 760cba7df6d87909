#pragma once
// A PDF read back as the words of each page with their boxes, through
// poppler's pdftotext -bbox (positions in points, from the page's top left).

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace talmaro::test {

struct PdfWord {
  QString text;
  // In inches.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double CenterX() const { return (x0 + x1) / 2; }
};

struct PdfPage {
  double width = 0, height = 0;  // inches
  std::vector<PdfWord> words;

  // The words whose text is exactly Text.
  std::vector<PdfWord> Find(const QString& text) const {
    std::vector<PdfWord> out;
    for (const PdfWord& w : words)
      if (w.text == text) out.push_back(w);
    return out;
  }
  // The texts of the page as lines: words of about the same bottom, left to
  // right, joined by one blank.
  QStringList Lines() const {
    std::vector<PdfWord> sorted = words;
    std::sort(sorted.begin(), sorted.end(), [](const PdfWord& a, const PdfWord& b) {
      return std::abs(a.y1 - b.y1) > 0.03 ? a.y1 < b.y1 : a.x0 < b.x0;
    });
    QStringList lines;
    double bottom = -1;
    for (const PdfWord& w : sorted) {
      if (lines.isEmpty() || std::abs(w.y1 - bottom) > 0.03) {
        lines << w.text;
        bottom = w.y1;
      } else {
        lines.last() += QLatin1Char(' ') + w.text;
      }
    }
    return lines;
  }
  // Whether a line holds Text.
  bool Has(const QString& text) const {
    for (const QString& line : Lines())
      if (line.contains(text)) return true;
    return false;
  }
};

// Empty when pdftotext fails or the file is no PDF.
inline std::vector<PdfPage> ReadPdf(const QString& file) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
  static const QRegularExpression word(QStringLiteral(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
  std::vector<PdfPage> pages;
  int pos = 0;
  std::vector<std::pair<int, PdfPage>> starts;
  for (auto it = page.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    PdfPage pg;
    pg.width = m.captured(1).toDouble() / 72;
    pg.height = m.captured(2).toDouble() / 72;
    starts.emplace_back(int(m.capturedStart()), pg);
  }
  for (size_t i = 0; i < starts.size(); ++i) {
    pos = starts[i].first;
    const int end = i + 1 < starts.size() ? starts[i + 1].first : int(html.size());
    PdfPage pg = starts[i].second;
    for (auto it = word.globalMatch(html.mid(pos, end - pos)); it.hasNext();) {
      const auto m = it.next();
      QString text = m.captured(5);
      text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
          .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
          .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
          .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
      pg.words.push_back({text, m.captured(1).toDouble() / 72, m.captured(2).toDouble() / 72,
                          m.captured(3).toDouble() / 72, m.captured(4).toDouble() / 72});
    }
    pages.push_back(pg);
  }
  return pages;
}

}  // namespace talmaro::test
