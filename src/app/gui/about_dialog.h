#pragma once
// The About box: the program's version, the vendor's support address and the animated
// "About.gif", everything on white.

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace bidmoor {

class PictureView;

inline constexpr const char* kAboutTitle = "About Bidmoor";
inline constexpr const char* kAboutVersionText = "Bidmoor Version 2.0";

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const std::string& supportEmail, QWidget* parent = nullptr);

    QLabel* VersionText() const { return version_; }
    QLabel* EmailText() const { return email_; }
    QPushButton* OkButton() const { return ok_; }
    PictureView* Picture() const { return picture_; }

private:
    PictureView* picture_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* email_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace bidmoor
