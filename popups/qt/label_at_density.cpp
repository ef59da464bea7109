/*
 * Draws a label at a denser scale through an offscreen copy whose geometry, font, margin and
 * indent are multiplied by the ratio. An optional callback lays the copy's text out again, and the
 * copy is then rendered one to one at the scaled position in the painter.
 */
#include "popups/qt/label_at_density.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// std::lround rounds halves away from zero, so 15 at 1.5 (22.5) gives 23.
int Scaled(int length, double ratio) { return static_cast<int>(std::lround(length * ratio)); }

}  // namespace

void DrawLabelAtDensity(QPainter& painter, const QLabel& label, double ratio,
                        const std::function<void(QLabel& copy)>& layOut) {
  // Bounds 10..19 at ratio 1.5 become 15..29: the exclusive edge 20 scales to 30, so the width is
  // 15.
  const QRect bounds = label.geometry();
  // Both edges scaled, so that neighbouring labels stay neighbours.
  const QRect dense(
      QPoint(Scaled(bounds.left(), ratio), Scaled(bounds.top(), ratio)),
      QPoint(Scaled(bounds.right() + 1, ratio) - 1, Scaled(bounds.bottom() + 1, ratio) - 1));
  QFont font = label.font();
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * ratio);
  } else if (font.pixelSize() > 0) {
    // Clamped to 1 because a zero pixel size would be invalid for the font.
    font.setPixelSize(std::max(1, Scaled(font.pixelSize(), ratio)));
  }
  QLabel copy;
  copy.setAttribute(Qt::WA_DontShowOnScreen);
  copy.setTextFormat(label.textFormat());
  copy.setAlignment(label.alignment());
  copy.setWordWrap(label.wordWrap());
  copy.setMargin(Scaled(label.margin(), ratio));
  // Only a positive indent is scaled; zero or negative values keep the toolkit's own meaning
  // unchanged.
  copy.setIndent(label.indent() > 0 ? Scaled(label.indent(), ratio) : label.indent());
  copy.setPalette(label.palette());
  copy.setAutoFillBackground(label.autoFillBackground());
  copy.setFont(font);
  copy.setText(label.text());
  copy.resize(dense.size());
  if (layOut) layOut(copy);
  // A window of its own would fill its background even where the label
  // leaves it to its parent.
  QWidget::RenderFlags flags = QWidget::DrawChildren;
  if (label.autoFillBackground()) flags |= QWidget::DrawWindowBackground;
  copy.render(&painter, dense.topLeft(), QRegion(), flags);
}
