/*
 * Fills the LT-key popup's title and text at each show. The text's point size comes from the UI
 * description, with the size the label had once skinned as the fallback. Label texts are shortened
 * by measuring them in the label's own font.
 */
#include "popups/qt/FORM_LTKeyHintDialog.h"

#include <QFont>
#include <QLabel>

#include "popups/qt/label_text_metrics.h"

TformLTKeyHintDialog::TformLTKeyHintDialog(std::string dataFolder)
    : HintPopupFrame(kLTKeyHintConstants, std::move(dataFolder)), lb_LTKey(TitleLabel()) {
  FormCreate();
  // Read after FormCreate, so this is the skinned size; each show starts from it rather than from
  // the font a previous show left.
  m_CreatedTextPointSizeF = lb_Text->font().pointSizeF();
}

void TformLTKeyHintDialog::ShowHintText(const QString& title, const QString& text) {
  lb_LTKey->setText(title);
  const double points = LTKeyTextPointSize(UiFile(), m_CreatedTextPointSizeF);
  // The frame stores this rule and runs it again for a denser picture, so the rule keeps its own
  // copy of the text.
  LayOutText([text = text.toStdU16String(), points](HintTextLabel& label) {
    ShowLTKeyText(label, text, points);
  });
  ShowAgain(title, text);
}

std::vector<QFont> TformLTKeyHintDialog::ShownFonts() const {
  std::vector<QFont> fonts = HintPopupFrame::ShownFonts();
  // Asked while skinning, before the created size is kept.
  QFont shown = lb_Text->font();
  // The created size is still 0 here, so the label's current font serves as the fallback.
  shown.setPointSizeF(LTKeyTextPointSize(UiFile(), lb_Text->font().pointSizeF()));
  fonts.push_back(shown);
  return fonts;
}

QString FitTextToWidth(const QLabel& label, const QString& text) {
  const TextWidthMeasure measure = [&label](std::u16string_view part) {
    return LabelTextWidth(label,
                          QString::fromUtf16(part.data(), static_cast<qsizetype>(part.size())));
  };
  return QString::fromStdU16String(FitTextToWidth(text.toStdU16String(), label.width(), measure));
}
