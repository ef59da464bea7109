#include "skin/qt/image_element.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

// The toolkit blends a picture of more than 95 rows in slices on its worker
// threads and waits for them. A popup being shown must not wait for other
// threads to get a processor on a busy machine, so pictures are drawn in
// bands that stay on the painting thread.
constexpr int kBandRows = 64;

}  // namespace

ImageElement::ImageElement(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setContentsMargins(0, 0, 0, 0);
  setScaledContents(false);
}

void ImageElement::SetPicture(const QImage& picture) {
  m_Picture = picture;
  setPixmap(QPixmap::fromImage(picture));
  if (m_AutoSize) resize(picture.size());
}

QImage ImageElement::RenderPixels(const QImage& picture) const {
  if (width() <= 0 || height() <= 0) return {};
  QImage pixels(width(), height(), QImage::Format_RGB32);
  if (pixels.isNull()) return {};
  pixels.fill(palette().color(backgroundRole()));
  if (!picture.isNull()) {
    QPainter painter(&pixels);
    painter.drawImage(0, 0, picture);
  }
  return pixels;
}

void ImageElement::paintEvent(QPaintEvent* event) {
  if (m_Picture.isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect dirty = event->rect() & m_Picture.rect();
  for (int top = dirty.top(); top <= dirty.bottom(); top += kBandRows) {
    const int rows = std::min(kBandRows, dirty.bottom() + 1 - top);
    const QRect band(dirty.left(), top, dirty.width(), rows);
    painter.drawImage(band.topLeft(), m_Picture, band);
  }
}
