/*
 * Builds the About box entirely in its constructor: the picture on the left, two lines of text to
 * its right and the OK button at the lower right. Each position is derived from the controls
 * placed before it, so the order of construction matters. The window is fixed to the size that
 * results.
 */
#include "app/gui/about_dialog.h"

#include "app/gui/picture_view.h"
#include "app/gui/pictures.h"
#include "app/main_navigation.h"
#include "base/gui/display_text.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace bidmoor {

AboutDialog::AboutDialog(const std::string& supportEmail, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kAboutTitle));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    picture_ = new PictureView(this);
    picture_->move(DialogUnitsToPixelsX(7), DialogUnitsToPixelsY(7));
    if (picture_->Load(PictureFile("About.gif"))) {
        picture_->SetBkColor(Qt::white);
        picture_->Draw();
    }
    // Without a loaded picture an area of 128 by 96 pixels is kept free, so the text and the
    // button still have a place to align to.
    const QSize shown = picture_->Size().isEmpty() ? QSize(128, 96) : picture_->Size();
    picture_->resize(shown);

    const int textLeft = picture_->x() + shown.width() + DialogUnitsToPixelsX(10);
    version_ = new QLabel(QString::fromLatin1(kAboutVersionText), this);
    version_->move(textLeft, picture_->y() + DialogUnitsToPixelsY(6));
    email_ = new QLabel(QStringLiteral("Email: ") + ToDisplay(supportEmail), this);
    email_->move(textLeft, version_->y() + DialogUnitsToPixelsY(14));
    email_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {version_, email_}) {
        label->adjustSize();
        label->setAutoFillBackground(true);
    }

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    ok_->resize(DialogUnitsToPixelsX(50), DialogUnitsToPixelsY(14));
    // The labels must have been through adjustSize by now, or their geometry would not reflect the
    // text.
    const int textRight = std::max(version_->geometry().right(), email_->geometry().right());
    // The right edge follows the longer label but leaves at least the button's width: with short
    // texts the button begins exactly at textLeft.
    const int right = std::max(textRight, textLeft + ok_->width());
    ok_->move(right - ok_->width(), picture_->y() + shown.height() - ok_->height());
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(right + DialogUnitsToPixelsX(7),
                 picture_->y() + shown.height() + DialogUnitsToPixelsY(7));
}

} // namespace bidmoor
