// Names in the scripts the institute writes draw as glyphs with the fonts the setup installs, not as
// empty boxes or nothing.

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRawFont>
#include <QTextLayout>

#include "ui/shell/building_blocks.h"
#include "ui/shell/type_scale.h"

namespace {

// The label's picture on white, as the screens show a name.
QImage drawn(const QString& text, const QFont& font) {
  QLabel label(text);
  label.setFont(font);
  label.setStyleSheet(QStringLiteral("color: black; background: white;"));
  label.adjustSize();
  return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int ink(const QImage& image) {
  int pixels = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) pixels += image.pixel(x, y) != qRgb(255, 255, 255);
  return pixels;
}

// Glyphs that no font of the fallback chain had: a real font's glyph 0, or a glyph of the stand-in
// engine that draws boxes, which has no font tables at all. Both draw as empty boxes.
int missing_glyphs(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine().setLineWidth(1e6);
  layout.endLayout();
  int missing = 0;
  int glyphs = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const bool boxes = run.rawFont().fontTable("cmap").isEmpty();
    for (const quint32 glyph : run.glyphIndexes()) missing += boxes || glyph == 0;
    glyphs += static_cast<int>(run.glyphIndexes().size());
  }
  return glyphs > 0 ? missing : static_cast<int>(text.size());
}

TEST(ScriptsDraw, DevanagariArabicCjkAndEmojiNamesDrawAsGlyphs) {
  struct Case {
    const char* script;
    QString name;
  };
  const Case cases[] = {
      {"Devanagari", QString::fromUtf8("सीता श्रेष्ठ")},
      {"Arabic", QString::fromUtf8("فاطمة الزهراء")},
      {"CJK", QString::fromUtf8("王小明 田中 김민준")},
      {"emoji", QString::fromUtf8("👑 🎓 📊")},
  };
  const QFont font = font_of(TypeRole::nav_icon);  // Helvetica 14, as names are drawn
  for (const Case& c : cases) {
    // A character without a font draws as the empty box of glyph 0.
    EXPECT_EQ(missing_glyphs(c.name, font), 0) << c.script << " has characters that no font has";
    // A font that is found but cannot be drawn (a colour format the engine lacks) leaves it blank.
    for (const QString& word : c.name.split(QLatin1Char(' ')))
      EXPECT_GT(ink(drawn(word, font)), 20) << c.script << ": \"" << word.toStdString() << "\" draws nothing";
  }
}

}  // namespace
