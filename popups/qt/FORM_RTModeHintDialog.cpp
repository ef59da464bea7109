/*
 * Builds the RT-mode popup from the shared frame plus a centred plain-text marker label, whose
 * place, text, face, size and colour come from the hint layout. The marker is registered as a
 * TLabel, so the UI description can restyle it. Each show sets the marker's visibility for the
 * mode, then the title and text.
 */
#include "popups/qt/FORM_RTModeHintDialog.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <optional>

#include "skin/qt/qt_ui_toolkit.h"

TformRTModeHintDialog::TformRTModeHintDialog(std::string dataFolder)
    : HintPopupFrame(kRTModeHintConstants, std::move(dataFolder)), lb_RTMode(TitleLabel()) {
  const Rect bounds = Geometry().markerLabel;
  lb_WASD = new QLabel(this);
  lb_WASD->setObjectName(QStringLiteral("lb_WASD"));
  // Width and height are the rect's right minus left and bottom minus top.
  lb_WASD->setGeometry(bounds.left, bounds.top, bounds.right - bounds.left,
                       bounds.bottom - bounds.top);
  lb_WASD->setTextFormat(Qt::PlainText);
  lb_WASD->setAlignment(Qt::AlignCenter);
  lb_WASD->setText(QString::fromUtf16(hint_popup_layout::kMarkerText.data(),
                                      hint_popup_layout::kMarkerText.size()));
  QFont font(QString::fromUtf16(hint_popup_layout::kMarkerFace.data(),
                                hint_popup_layout::kMarkerFace.size()));
  font.setPointSizeF(hint_popup_layout::kMarkerPointSize);
  lb_WASD->setFont(font);
  QPalette colours = lb_WASD->palette();
  colours.setColor(QPalette::WindowText, ToQColor(hint_popup_layout::kMarkerColor));
  lb_WASD->setPalette(colours);
  // Called last, so the marker already exists when FormCreate calls AddOwnElements and applies the
  // UI description.
  FormCreate();
}

void TformRTModeHintDialog::AddOwnElements(QtUiWindow& window) {
  window.AddWidget(QStringLiteral("TLabel"), lb_WASD);
}

void TformRTModeHintDialog::ShowHintText(uint32_t mode, const QString& title, const QString& text) {
  // A mode for which no visibility is given leaves the marker as the previous show left it.
  if (const std::optional<bool> visible = MarkerVisibleForMode(mode)) lb_WASD->setVisible(*visible);
  lb_RTMode->setText(title);
  // The frame keeps this rule and reruns it when redrawing at another density, so the rule
  // captures its own copy of the text.
  LayOutText([text = text.toStdU16String()](HintTextLabel& label) { ShowRTModeText(label, text); });
  ShowAgain(title, text);
}
