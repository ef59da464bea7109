#include "popups/qt/hint_popup_frame.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QTransform>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/linux/session/x11_compositing.h"
#include "platform/linux/session/x11_popup_window.h"
#include "platform/linux/session/x11_resource_dpi.h"
#include "platform/linux/wayland/layer_popup_surface.h"
#include "platform/linux/wayland/wayland_connection.h"
#include "platform/linux/wayland/wayland_session.h"
#include "platform/session/executable_folder.h"
#include "popups/popup_density.h"
#include "popups/popup_placement.h"
#include "popups/popup_trace.h"
#include "popups/qt/label_at_density.h"
#include "popups/qt/label_text_metrics.h"
#include "popups/qt/popup_announcement.h"
#include "popups/qt/popup_log.h"
#include "popups/qt/popup_outline.h"
#include "skin/Language_elementsproperty.h"
#include "skin/Language_subroutines.h"
#include "skin/Ui_releaseelements.h"
#include "skin/qt/image_element.h"
#include "skin/qt/qt_display.h"
#include "skin/qt/qt_ui_toolkit.h"
#include "skin/qt/qt_window_shape.h"

namespace {

// The layer surfaces' name for compositor rules.
constexpr const char* kLayerScope = "corvane-notification";

// The X11 platform itself: the offscreen one may offer an X11 interface too.
bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_connection_t* X11Connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

bool X11WindowsAreBlended() { return X11CompositingManagerRuns(X11Connection(), 0); }

// A region as the X shape extension takes it; none for an empty region
// (the window keeps its rectangle).
std::optional<std::vector<xcb_rectangle_t>> ShapeRectangles(const QRegion& region) {
  if (region.isEmpty()) return std::nullopt;
  std::vector<xcb_rectangle_t> rectangles;
  for (const QRect& r : region) {
    rectangles.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                          static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
  }
  return rectangles;
}

// The characters of the popups' Latin texts, drawn once at start-up so the
// first show finds the labels' font loaded and its glyphs cached.
constexpr const char* kWarmUpText =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .-";

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Every popup frame of the program, so a popup being shown can find the
// others on screen (there are two; they live on the user-interface thread).
std::vector<HintPopupFrame*>& AllPopupFrames() {
  static std::vector<HintPopupFrame*> frames;
  return frames;
}

QRect ToQRect(const Rect& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

Rect FromQRect(const QRect& rect) {
  return Rect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void SetUpLabel(QLabel* label, const Rect& bounds) {
  label->setGeometry(ToQRect(bounds));
  // Notification texts come from a settings file: never read them as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(false);
  label->setAutoFillBackground(false);
  label->setContentsMargins(0, 0, 0, 0);
  label->setMargin(0);
  label->setIndent(0);
  QFont font(ToQString(hint_popup_layout::kLabelFace));
  font.setPointSizeF(hint_popup_layout::kLabelPointSize);
  font.setBold(true);
  label->setFont(font);
}

// A text label as the show rules see it; `density` times denser than the
// popup's layout for a label laid out again for a denser picture, whose
// point sizes grow by as much.
class QtHintTextLabel final : public HintTextLabel {
 public:
  explicit QtHintTextLabel(QLabel& label, double density = 1.0)
      : m_Label(label), m_Density(density) {}

  int32_t Width() const override { return m_Label.width(); }
  int32_t Height() const override { return m_Label.height(); }
  int32_t TextWidth(std::u16string_view text) const override {
    return LabelTextWidth(m_Label, ToQString(text));
  }
  int32_t LineHeight(std::u16string_view text) const override {
    return LabelLineHeight(m_Label, ToQString(text));
  }
  void SetText(std::u16string text) override { m_Label.setText(QString::fromStdU16String(text)); }
  void SetPointSize(double points) override {
    QFont font = m_Label.font();
    font.setPointSizeF(points * m_Density);
    m_Label.setFont(font);
  }
  void SetAlignment(PopupTextAlignment alignment) override {
    m_Label.setAlignment(alignment == PopupTextAlignment::Left ? Qt::AlignLeft | Qt::AlignVCenter
                                                               : Qt::AlignCenter);
  }
  void WriteDiagnostic(const char* name, int32_t value) const override {
    // Written once a show, for the label the popup keeps.
    if (m_Density == 1.0) qCDebug(lcPopup, "%s=%i", name, static_cast<int>(value));
  }

 private:
  QLabel& m_Label;
  const double m_Density;
};

}  // namespace

// The X11 desktop's density as it changes while the program runs (the
// toolkit keeps the one it read at start-up).
class X11DensityWatch final : public QAbstractNativeEventFilter {
 public:
  explicit X11DensityWatch(xcb_connection_t* connection)
      : m_Resources(connection), m_DpiAtStart(m_Resources.Dpi()) {
    qApp->installNativeEventFilter(this);
  }
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type == "xcb_generic_event_t")
      m_Resources.NoteEvent(static_cast<const xcb_generic_event_t*>(message));
    return false;
  }
  double Scale(double startScale) {
    return X11DesktopScale(m_Resources.Dpi(), m_DpiAtStart, startScale);
  }

 private:
  X11ResourceDpi m_Resources;
  const uint32_t m_DpiAtStart;
};

// One for both popups, made with the first; it lives as long as the program
// (the filter takes itself off the application when that ends first).
static X11DensityWatch& SharedX11DensityWatch() {
  static auto* watch = new X11DensityWatch(X11Connection());
  return *watch;
}

HintPopupFrame::HintPopupFrame(const HintPopupConstants& constants, std::string dataFolder)
    : QWidget(nullptr), m_Constants(constants) {
  setObjectName(QString::fromUtf16(m_Constants.formName));
  // No taskbar entry, no frame, above other windows, and never the focus:
  // a notification must not take the keyboard from a game.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  MarkAsAlert(this);
  WaylandSession* wayland = SharedWaylandSession();
  if (wayland != nullptr && wayland->LayerShell() != nullptr) {
    m_LayerSurface = std::make_unique<LayerPopupSurface>(*wayland, kLayerScope);
    setAttribute(Qt::WA_DontShowOnScreen);
  } else if (OnX11()) {
    // Override-redirect: the X server maps the window at once, with no round
    // trip through the window manager, and no window manager can move it,
    // give it the focus or keep it below others; it is placed by the
    // program and raised at every show.
    setWindowFlag(Qt::BypassWindowManagerHint);
    // No window manager reads the stacking state of such a window, and the
    // toolkit answers every change of it with a round trip to the server at
    // each show.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (X11WindowsAreBlended()) {
      // Before the native window exists: the alpha channel is chosen with it.
      m_Translucent = true;
      setAttribute(Qt::WA_TranslucentBackground);
    }
  }

  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);

  m_DrawnScale = GetWindowScaleFactor(this);
  m_Geometry = ScaledHintPopupGeometry(m_DrawnScale);
  const QRect client = ToQRect(m_Geometry.client);
  setFixedSize(client.size());

  im_BackgroundImage = new ImageElement(this);
  im_BackgroundImage->setObjectName(QStringLiteral("im_BackgroundImage"));
  im_BackgroundImage->setGeometry(client);
  im_BackgroundImage->SetAutoSize(true);

  m_TitleLabel = new QLabel(this);
  m_TitleLabel->setObjectName(QString::fromUtf16(m_Constants.titleLabelName));
  SetUpLabel(m_TitleLabel, m_Geometry.titleLabel);

  lb_Text = new QLabel(this);
  lb_Text->setObjectName(QStringLiteral("lb_Text"));
  SetUpLabel(lb_Text, m_Geometry.textLabel);
  m_TextLabelView = std::make_unique<QtHintTextLabel>(*lb_Text);

  tm_FireKetHint = new QTimer(this);
  tm_FireKetHint->setObjectName(QStringLiteral("tm_FireKetHint"));
  tm_FireKetHint->setInterval(hint_popup_layout::kHideAfterMs);
  tm_FireKetHint->setTimerType(Qt::PreciseTimer);
  connect(tm_FireKetHint, &QTimer::timeout, this, [this] { tm_FireKetHintTimer(); });

  m_DataFolder = HintPopupDataFolder(m_Constants, ExecutableFolder(), std::move(dataFolder));
  AllPopupFrames().push_back(this);
}

HintPopupFrame::~HintPopupFrame() {
  std::erase(AllPopupFrames(), this);
  ReleaseUiDescription(m_UiFile);
}

void HintPopupFrame::FormCreate() {
  const HintPopupLanguage language = PopupResourceLanguage();
  m_LanguageId = language.id;
  m_LanguageName = language.name;

  const std::string uiPath = m_DataFolder + "UI.txt";
  if (QFileInfo(QString::fromStdString(uiPath)).isFile())
    m_UiFile = UiDescription::LoadFile(uiPath);

  const std::string background = BackgroundPath();
  std::optional<Rect> loaded;
  if (!background.empty()) {
    im_BackgroundImage->move(0, 0);
    if (LoadScaledImage(*im_BackgroundImage, QString::fromStdString(background), this))
      loaded = FromQRect(im_BackgroundImage->geometry());
  }
  const PopupSize size = SkinnedPopupSize(m_Geometry.client, loaded);
  setFixedSize(size.width, size.height);

  QtUiWindow window(this);
  window.AddWidget(QStringLiteral("TImage"), im_BackgroundImage);
  window.AddWidget(QStringLiteral("TLabel"), m_TitleLabel);
  window.AddWidget(QStringLiteral("TLabel"), lb_Text);
  AddOwnElements(window);
  window.AddObject(QStringLiteral("TTimer"), tm_FireKetHint);
  TlanguageElementsProperty record;
  ApplyUiDescription(record, window, uiPath, m_LanguageId, u"", u"");
  PrepareFirstShow();
}

// What a first show would do besides mapping the window is done at
// start-up, so the first popup comes up as fast as the next ones: the place,
// the shape and outline from the picture, the X11 window with its picture,
// and the labels' font with its glyphs.
void HintPopupFrame::PrepareFirstShow() {
  PlaceAtWorkAreaCorner(m_DrawnScale);
  BuildShapeOnce();
  if (!m_LayerSurface && OnX11()) {
    m_X11Window = X11PopupWindow::ForWindow(X11Connection(), static_cast<xcb_window_t>(winId()));
  }
  if (m_X11Window) {
    // The program maps the window itself; the toolkit only draws the widget.
    setAttribute(Qt::WA_DontShowOnScreen);
    // On an X11 desktop the popup follows its density; under XWayland the
    // density comes from the compositor's outputs at start-up.
    if (SharedWaylandSession() == nullptr) m_X11Density = &SharedX11DensityWatch();
    m_X11Scale = m_DrawnScale;  // the toolkit's size and shape
  } else if (!m_LayerSurface && OnX11()) {
    // The window's shared-memory picture and the frame it sits in are
    // otherwise asked of the X server, with round trips, at the first paint.
    if (QBackingStore* store = backingStore()) store->resize(size());
    if (QWindow* window = windowHandle()) {
      // The toolkit gives a new window its widget's place at the first show
      // and then asks for the window's frame; both are done now.
      if (window->geometry() != geometry()) window->setGeometry(geometry());
      window->frameMargins();
    }
  }
  // The widget's first render, which on X11 also makes the window's
  // background pixmap; the warm-up texts are drawn over it afterwards, in
  // the same format as every show's picture, whose glyphs are cached apart.
  QImage picture = RenderPicture();
  if (m_X11Window) SetX11Picture(picture);
  if (m_LayerSurface) {
    const double scale = LayerDrawingScale();
    const QImage pixels = scale == m_DrawnScale ? WithOutline(picture) : PictureForLayer(scale);
    m_LayerSurface->PrepareBuffer(pixels.constBits(), pixels.width(), pixels.height(),
                                  static_cast<int32_t>(pixels.bytesPerLine()), scale);
  }
  QPainter painter(&picture);
  for (const QFont& font : ShownFonts()) {
    painter.setFont(font);
    painter.drawText(picture.rect(), QString::fromLatin1(kWarmUpText));
  }
}

void HintPopupFrame::AddOwnElements(QtUiWindow&) {}

void HintPopupFrame::LayOutText(TextRule rule) {
  m_TextRule = std::move(rule);
  m_TextRule(*m_TextLabelView);
}

std::vector<QFont> HintPopupFrame::ShownFonts() const {
  return {m_TitleLabel->font(), lb_Text->font()};
}

std::string HintPopupFrame::BackgroundPath() const {
  return FindLocalizedFile(m_DataFolder, m_LanguageName, m_Constants.backgroundFileName);
}

void HintPopupFrame::ShowAgain(const QString& title, const QString& text) {
  SetAlertText(this, title, text);
  // A popup already on screen is placed anew and its countdown restarted in
  // place: unmapping and mapping a window again within a few milliseconds
  // can leave it unmapped under a window manager (seen with openbox).
  if (isVisible()) {
    FormShow();
    AnnounceAlertAgain(this);
  } else {
    show();
  }
  ComeAboveOtherPopups();
}

// Both popups share one corner: the newest notification must not stay
// hidden under the other popup, whether this one was visible already or the
// window system mapped it below its sibling.
void HintPopupFrame::ComeAboveOtherPopups() {
  if (!m_LayerSurface) {
    // The program's own X11 window came on top as it was shown.
    if (!m_X11Window) {
      ReturnToX11();
      raise();
    }
    // mutter keeps the older of two override-redirect windows above a
    // raised newer one: a popup this one covers wholly is unmapped instead.
    for (HintPopupFrame* other : AllPopupFrames()) {
      if (other != this && other->isVisible() && m_ShownRect.contains(other->m_ShownRect))
        other->WithdrawFromX11();
    }
    return;
  }
  // Compositors keep a reused layer surface where it was and stack new ones
  // each in an order of its own (sway puts the newest below, KWin above), so
  // a raise does nothing. A popup that this one covers wholly is taken off
  // the screen instead, which shows what the user would see anyway; one
  // that shows around it makes this one map again, which brings it on top
  // where the compositor stacks the newest above.
  bool remap = false;
  for (HintPopupFrame* other : AllPopupFrames()) {
    if (other == this || !other->isVisible() || !other->m_LayerSurface ||
        !other->m_LayerSurface->IsShown())
      continue;
    if (m_ShownRect.contains(other->m_ShownRect))
      other->WithdrawFromLayer();
    else
      remap = true;
  }
  if (remap) {
    m_LayerSurface->Hide();
    PresentOnLayer();
  }
}

void HintPopupFrame::WithdrawFromLayer() {
  if (m_LayerSurface) m_LayerSurface->Hide();
}

void HintPopupFrame::WithdrawFromX11() {
  if (m_X11Window) {
    m_X11Window->Hide();
    return;
  }
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || !OnX11() || m_X11Withdrawn) return;
  m_X11Withdrawn = true;
  xcb_unmap_window(x11->connection(), static_cast<xcb_window_t>(winId()));
  xcb_flush(x11->connection());
}

void HintPopupFrame::ReturnToX11() {
  if (!m_X11Withdrawn) return;
  m_X11Withdrawn = false;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_map_window(x11->connection(), static_cast<xcb_window_t>(winId()));
  xcb_flush(x11->connection());
}

void HintPopupFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window manager mapping the window again is no new notification.
  if (event->spontaneous()) return;
  FormShow();
}

void HintPopupFrame::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  if (m_LayerSurface) m_LayerSurface->Hide();
  if (m_X11Window) m_X11Window->Hide();
  // The toolkit unmapped it too; its next show maps it again.
  m_X11Withdrawn = false;
  if (IsPopupTraceOn()) WritePopupTrace(FormatPopupHideLine(m_Constants.traceName));
}

void HintPopupFrame::FormShow() {
  tm_FireKetHint->stop();
  tm_FireKetHint->setInterval(hint_popup_layout::kHideAfterMs);
  tm_FireKetHint->start();

  const double x11Scale = X11DrawingScale();
  PlaceAtWorkAreaCorner(x11Scale);
  BuildShapeOnce();
  if (m_LayerSurface) PresentOnLayer();
  if (m_X11Window) PresentOnX11(x11Scale);
  TraceShow();
}

void HintPopupFrame::PlaceAtWorkAreaCorner(double scale) {
  // The layout's density, or another one the X11 window is drawn at.
  float factor = GetWindowScaleFactor(this);
  QSize shown = size();
  if (scale != m_DrawnScale) {
    PrepareDensePictures(scale);
    factor = static_cast<float>(scale);
    shown = m_Dense.size;
  }
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect available = primary->availableGeometry();
    const WorkArea work{available.x(), available.y(), available.width(), available.height()};
    const PopupPosition at = BottomRightPopupPosition(work, shown.width(), shown.height(), factor);
    move(at.left, at.top);
  }
  m_ShownRect = QRect(pos(), shown);
}

double HintPopupFrame::X11DrawingScale() const {
  if (m_X11Density == nullptr) return m_DrawnScale;
  return PopupDrawingScale(m_X11Density->Scale(m_DrawnScale), m_DrawnScale);
}

QImage HintPopupFrame::RenderPicture() {
  if (!m_Translucent) {
    QImage opaque(size(), QImage::Format_RGB32);
    render(&opaque, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return opaque;
  }
  // The background picture carries the outline's transparency itself.
  QImage blended(size(), QImage::Format_ARGB32_Premultiplied);
  blended.fill(Qt::transparent);
  render(&blended, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return blended;
}

void HintPopupFrame::SetX11Picture(const QImage& picture) {
  m_X11Window->SetPicture(picture.constBits(), picture.width(), picture.height(),
                          static_cast<int32_t>(picture.bytesPerLine()));
}

void HintPopupFrame::PresentOnX11(double scale) {
  if (scale == m_DrawnScale) {
    if (m_X11Scale != scale) m_X11Window->SetGeometry(width(), height(), ShapeRectangles(mask()));
    SetX11Picture(RenderPicture());
  } else {
    // Drawn at the desktop's density now: the window takes the picture's
    // size and outline.
    const QImage picture = DensePicture(scale);
    if (m_X11Scale != scale) {
      m_X11Window->SetGeometry(m_Dense.size.width(), m_Dense.size.height(),
                               ShapeRectangles(m_Dense.shape));
    }
    SetX11Picture(m_Translucent ? ApplyOutline(picture, m_Dense.alpha) : picture);
  }
  m_X11Scale = scale;
  m_X11Window->Show(x(), y());
}

QImage HintPopupFrame::WithOutline(const QImage& rendered) {
  // A popup without a background picture keeps its rectangle.
  if (m_OutlineAlpha.size() != size()) {
    m_OutlineAlpha = QImage(size(), QImage::Format_Alpha8);
    m_OutlineAlpha.fill(255);
  }
  return ApplyOutline(rendered, m_OutlineAlpha);
}

void HintPopupFrame::PresentOnLayer() {
  const double scale = LayerDrawingScale();
  const QImage pixels = PictureForLayer(scale);
  const int margin = 1;  // one pixel of the output's own scale
  m_LayerSurface->Show(pixels.constBits(), pixels.width(), pixels.height(),
                       static_cast<int32_t>(pixels.bytesPerLine()), scale, margin);
}

double HintPopupFrame::LayerDrawingScale() const {
  return PopupDrawingScale(m_LayerSurface->OutputScale(), m_DrawnScale);
}

QImage HintPopupFrame::PictureForLayer(double scale) {
  if (scale == m_DrawnScale) return WithOutline(RenderPicture());
  const QImage picture = DensePicture(scale);
  if (picture.isNull()) return WithOutline(RenderPicture());
  return ApplyOutline(picture, m_Dense.alpha);
}

QImage HintPopupFrame::DensePicture(double scale) {
  PrepareDensePictures(scale);
  QImage picture(m_Dense.size, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(palette().color(QPalette::Window));
  const double ratio = scale / m_DrawnScale;
  QPainter painter(&picture);
  const QPoint at = im_BackgroundImage->pos();
  if (!m_Dense.background.isNull()) {
    painter.drawImage(QPointF(at.x() * ratio, at.y() * ratio), m_Dense.background);
  } else if (!im_BackgroundImage->isHidden()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF shown(QPointF(at) * ratio, QSizeF(im_BackgroundImage->size()) * ratio);
    painter.drawImage(shown, im_BackgroundImage->RenderPixels());
  }
  // The texts over it, in the order they were made, as the widget draws
  // them; the text label's show rule measures its text again in the denser
  // font.
  const auto layOutText = [this, ratio](QLabel& copy) {
    QtHintTextLabel view(copy, ratio);
    m_TextRule(view);
  };
  for (const QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (label == im_BackgroundImage || label->isHidden()) continue;
    if (label == lb_Text && m_TextRule) {
      DrawLabelAtDensity(painter, *label, ratio, layOutText);
    } else {
      DrawLabelAtDensity(painter, *label, ratio);
    }
  }
  painter.end();
  return picture;
}

void HintPopupFrame::PrepareDensePictures(double scale) {
  if (m_Dense.scale == scale) return;
  m_Dense = DensePictures{};
  m_Dense.scale = scale;
  const PixelSize png{m_BackgroundPng.width(), m_BackgroundPng.height()};
  const PixelSize size = PopupSizeAtScale({width(), height()}, m_DrawnScale, scale, png);
  m_Dense.size = QSize(size.width, size.height);
  if (!m_BackgroundPng.isNull()) {
    const ScaledBackground scaled = ScalePngBackground(m_BackgroundPng, static_cast<float>(scale));
    m_Dense.background = scaled.shown;
    // As at start-up: the picture's own transparency, or the key colour's
    // outline of the pixel-exact enlargement.
    const QRegion outline = scaled.outline.isNull() ? QRegion() : WindowShapeRegion(scaled.outline);
    m_Dense.alpha = PopupOutlineAlpha(m_BackgroundPng, m_Dense.size,
                                      m_BackgroundPng.hasAlphaChannel() ? QRegion() : outline);
    if (!scaled.outline.isNull()) m_Dense.shape = MaskForShape(outline);
  } else if (m_OutlineAlpha.isNull()) {
    m_Dense.alpha = QImage(m_Dense.size, QImage::Format_Alpha8);
    m_Dense.alpha.fill(255);
  } else {
    m_Dense.alpha =
        m_OutlineAlpha.scaled(m_Dense.size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  if (m_BackgroundPng.isNull() && !mask().isEmpty()) {
    const double ratio = scale / m_DrawnScale;
    m_Dense.shape = QTransform::fromScale(ratio, ratio).map(mask());
  }
}

// The shape follows the picture at the density of the monitor the popup
// was created for (and placed on at start-up); it is never rebuilt, not even
// when the popup is hidden and shown again later.
void HintPopupFrame::BuildShapeOnce() {
  if (!m_ShapePending) return;
  m_ShapePending = false;
  const std::string background = BackgroundPath();
  if (background.empty()) return;
  const QString path = QString::fromStdString(background);
  const QImage png = SetWindowShapeFromImage(this, *im_BackgroundImage, path);
  // A picture that could not be decoded cut no shape (a cut one is never an
  // empty mask): the popup stays an opaque rectangle.
  if (mask().isEmpty()) return;
  m_BackgroundPng = png;
  if (m_LayerSurface || m_Translucent) UseOutlineAlpha(png);
}

// The shape stays as the input region; what shows is the picture's own
// transparency, smooth at the rounded corners.
void HintPopupFrame::UseOutlineAlpha(const QImage& backgroundPng) {
  m_OutlineAlpha = PopupOutlineAlpha(backgroundPng, size(), mask());
  if (!m_Translucent) return;
  // The window's own background would fill the cut-away corners.
  setAutoFillBackground(false);
  const QImage opaque = im_BackgroundImage->RenderPixels();
  const QImage alpha = m_OutlineAlpha.copy(im_BackgroundImage->geometry());
  im_BackgroundImage->SetPicture(ApplyOutline(opaque, alpha));
}

void HintPopupFrame::tm_FireKetHintTimer() {
  tm_FireKetHint->stop();
  hide();
}

void HintPopupFrame::TraceShow() const {
  if (!IsPopupTraceOn()) return;
  PopupShowRecord record;
  record.popupName = m_Constants.traceName;
  record.title = m_TitleLabel->text().toStdU16String();
  record.text = lb_Text->text().toStdU16String();
  record.x = m_ShownRect.x();
  record.y = m_ShownRect.y();
  record.width = m_ShownRect.width();
  record.height = m_ShownRect.height();
  record.alignment = (lb_Text->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft
                         ? PopupTextAlignment::Left
                         : PopupTextAlignment::Center;
  record.pointSize = lb_Text->font().pointSize();
  WritePopupTrace(FormatPopupShowLine(record));
}
