#pragma once
// The query dialog (template 154): composes a hot item query, saves and loads it as a query
// file, and starts it. What its controls do is QueryForm's; the dialog shows the form and hands
// it every click and typed text.

#include "hotitems/query_file.h"
#include "hotitems/query_form.h"

#include <QDialog>

#include <array>
#include <map>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace bidmoor {

class FileDialogs;
class Messages;

class QueryDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle =
        "Bidmoor - Please input a new Hot Item Query for real time search";

    // Control identifiers of the template.
    static constexpr int kLoadQueryId = 1059;
    static constexpr int kSaveQueryId = 1000;
    static constexpr int kStartQueryId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kCategoryListId = 1028;
    static constexpr int kUsaRadioId = 1041;
    static constexpr int kUkRadioId = 1042;
    static constexpr int kKeywordsId = 1037;
    static constexpr int kTypoHunterId = 1083;
    static constexpr int kAscendingId = 1036;
    static constexpr int kPageDepthId = 1060;
    // The currency labels beside "Greater than" and "Less than" of the price.
    static constexpr int kCurrencyGreaterId = 1043;
    static constexpr int kCurrencyLessId = 1044;

    enum class ControlKind { GroupBox, Radio, CheckBox, Edit, Label, List, Button, DefaultButton };
    // A control of the template: position and size in dialog units.
    struct TemplateControl {
        ControlKind kind;
        int id;
        const char* text;
        int x;
        int y;
        int width;
        int height;
    };

    // The host, the messages and the file dialogs must outlive the dialog.
    QueryDialog(QueryDialogHost& host, Messages& messages, FileDialogs& fileDialogs,
                QWidget* parent = nullptr);
    ~QueryDialog() override;

    // A control by its identifier; null for labels, group boxes and unknown identifiers.
    QWidget* Control(int id) const;
    // Radio and check box identifiers of a criterion group.
    static int RadioId(CriterionGroup group, CriterionRadio radio);
    static int AnyBoxId(CriterionGroup group);
    static int EditId(CriterionGroup group, int edit);
    static int SortRadioId(SortRadio radio);

    // The state shown, after taking in what has been typed and selected.
    const QueryForm& Form();

public slots:
    void OnSaveQuery();
    void OnLoadQuery();
    void OnStartQuery();

private:
    void CreateControls();
    QWidget* Create(const TemplateControl& control);

    // Takes the edits' texts, the check boxes and the list's selection into the form.
    void Collect();
    // Sets every control from the form.
    void Show();
    // Reads the numeric fields; a field that fails is named in a message and gets the focus.
    void ReadFields();
    void Tell(const std::string& text, const std::string& title);
    // The message of a query file that could not be read or written; nothing when it could.
    void TellFileProblem(const std::string& path, const QueryFileStatus& status);
    // Runs `change` on the collected form, then shows the result.
    template <typename Change> void Change(Change&& change);

    QueryDialogHost& host_;
    Messages& messages_;
    FileDialogs& fileDialogs_;
    QueryForm form_;
    std::map<int, QWidget*> controls_;
    std::array<std::array<QRadioButton*, kCriterionRadioCount>, kCriterionGroupCount> radios_{};
    std::array<std::array<QLineEdit*, kCriterionEditCount>, kCriterionGroupCount> edits_{};
    std::array<QCheckBox*, kCriterionGroupCount> anyBoxes_{};
    std::array<QRadioButton*, kSortRadioCount> sortRadios_{};
    std::array<QLabel*, 2> currencyLabels_{};
    QRadioButton* usaRadio_ = nullptr;
    QRadioButton* ukRadio_ = nullptr;
    QCheckBox* ascending_ = nullptr;
    QCheckBox* typoHunter_ = nullptr;
    QLineEdit* pageDepth_ = nullptr;
    QLineEdit* keywords_ = nullptr;
    QListWidget* categories_ = nullptr;
};

} // namespace bidmoor
