/*
 * Builds a fixed-size dialog from a table of controls and keeps it in step with a form object that
 * holds its state. A click first takes the controls' contents into the form, then lets the form
 * apply its rules, then sets every control again from the form. Saving, loading and starting begin
 * by reading the typed numbers, with a message for one that cannot be read. Query files are
 * written from and read into the form, and a started query is handed to the host. The controls
 * must exist before the first collecting or showing, since both use the stored pointers directly.
 */
#include "hotitems/gui/query_dialog.h"

#include "base/dialog_units.h"
#include "base/gui/display_text.h"
#include "base/gui/file_dialogs.h"
#include "base/messages.h"
#include "hotitems/query_file.h"
#include "hotitems/query_file_record.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace bidmoor {

namespace {

using ControlKind = QueryDialog::ControlKind;

// The client area in dialog units. It has to enclose the template below, whose controls reach 435
// across (Cancel, 385 + 50) and 244 down (the button row, 230 + 14).
constexpr int kWidthUnits = 444;
constexpr int kHeightUnits = 250;

// Radio and edit identifiers per group: radios "Greater than", "Less than", "From"; the edit of
// each, "From" with two.
constexpr int kRadioIds[kCriterionGroupCount][kCriterionRadioCount] = {
    {1015, 1016, 1017}, // Bids
    {1022, 1023, 1024}, // Days
    {1046, 1047, 1048}, // Price
};
// The first two edits of a group belong to its first two radios, the last two are the ends of
// "From". The days skip 1028, which is the category list, so an identifier cannot be computed from
// its neighbour.
constexpr int kEditIds[kCriterionGroupCount][kCriterionEditCount] = {
    {1018, 1019, 1020, 1021},
    {1027, 1029, 1030, 1031},
    {1049, 1050, 1051, 1052},
};
// Indexed by CriterionGroup, in the same order as the rows of the two tables above.
constexpr int kAnyIds[kCriterionGroupCount] = {1038, 1039, 1040};
// Indexed by SortRadio: date ended, item title, price, bids. The order here ties each enum value
// to its button.
constexpr int kSortIds[kSortRadioCount] = {1035, 1053, 1054, 1055};

// Template 154, in dialog units; labels without an identifier have 0.
constexpr QueryDialog::TemplateControl kTemplate[] = {
    {ControlKind::GroupBox, 0, "Bid Count", 9, 3, 140, 104},
    {ControlKind::Radio, 1015, "Greater than", 15, 22, 55, 10},
    {ControlKind::Edit, 1018, "", 73, 20, 40, 14},
    {ControlKind::Label, 0, "Bids", 118, 23, 14, 8},
    {ControlKind::Radio, 1016, "Less than", 15, 41, 47, 10},
    {ControlKind::Edit, 1019, "", 73, 39, 40, 14},
    {ControlKind::Label, 0, "Bids", 118, 42, 14, 8},
    {ControlKind::Radio, 1017, "From", 15, 62, 28, 10},
    {ControlKind::Edit, 1020, "", 47, 60, 40, 14},
    {ControlKind::Label, 0, "to", 92, 63, 8, 8},
    {ControlKind::Edit, 1021, "", 103, 60, 40, 14},
    {ControlKind::CheckBox, 1038, "Any Bid Range", 16, 82, 64, 10},
    {ControlKind::GroupBox, 0, "Date Range", 149, 3, 144, 104},
    {ControlKind::Radio, 1022, "More than", 159, 22, 48, 10},
    {ControlKind::Edit, 1027, "", 208, 20, 40, 14},
    {ControlKind::Label, 0, "Days left", 252, 23, 28, 8},
    {ControlKind::Radio, 1023, "Less than", 159, 41, 47, 10},
    {ControlKind::Edit, 1029, "", 208, 39, 40, 14},
    {ControlKind::Label, 0, "Days left", 252, 42, 28, 8},
    {ControlKind::Radio, 1024, "From", 160, 62, 31, 10},
    {ControlKind::Edit, 1030, "", 192, 60, 40, 14},
    {ControlKind::Label, 0, "to", 236, 63, 8, 8},
    {ControlKind::Edit, 1031, "", 248, 60, 40, 14},
    {ControlKind::CheckBox, 1039, "Any Date Range", 161, 84, 66, 10},
    {ControlKind::GroupBox, 0, "Price Range", 294, 3, 139, 104},
    {ControlKind::Radio, 1046, "Greater than", 303, 22, 55, 10},
    {ControlKind::Edit, 1049, "", 361, 20, 40, 14},
    {ControlKind::Label, 1043, "Dollars", 405, 23, 25, 8},
    {ControlKind::Radio, 1047, "Less than", 303, 41, 47, 10},
    {ControlKind::Edit, 1050, "", 361, 39, 40, 14},
    {ControlKind::Label, 1044, "Dollars", 405, 42, 25, 8},
    {ControlKind::Radio, 1048, "From", 303, 62, 31, 10},
    {ControlKind::Edit, 1051, "", 335, 60, 40, 14},
    {ControlKind::Label, 0, "to", 379, 63, 8, 8},
    {ControlKind::Edit, 1052, "", 391, 60, 40, 14},
    {ControlKind::CheckBox, 1040, "Any Price Range", 304, 86, 68, 10},
    {ControlKind::GroupBox, 0, "Sort Finished Result Data By", 10, 114, 138, 104},
    {ControlKind::Radio, 1035, "Date Ended", 15, 128, 54, 10},
    {ControlKind::Radio, 1053, "Item Title", 15, 146, 45, 10},
    {ControlKind::Radio, 1054, "Price", 15, 164, 32, 10},
    {ControlKind::Radio, 1055, "Bids", 15, 181, 29, 10},
    {ControlKind::CheckBox, 1036, "Ascending ?", 91, 128, 52, 10},
    {ControlKind::Label, 0, "Page Depth", 43, 201, 39, 8},
    {ControlKind::Edit, 1060, "", 86, 199, 28, 14},
    {ControlKind::GroupBox, 0, "Ebay Category", 154, 114, 138, 104},
    {ControlKind::List, 1028, "", 160, 127, 126, 86},
    {ControlKind::GroupBox, 0, "Country", 294, 114, 139, 40},
    {ControlKind::Radio, 1041, "International (.com)", 303, 125, 76, 10},
    {ControlKind::Radio, 1042, "United Kingdom (.co.uk)", 303, 139, 92, 10},
    {ControlKind::GroupBox, 0, "Containing Keywords", 298, 159, 136, 59},
    {ControlKind::Edit, 1037, "", 304, 175, 124, 14},
    {ControlKind::CheckBox, 1083, "Typo Hunter ?", 305, 204, 61, 10},
    {ControlKind::Button, 1059, "Load Query", 7, 230, 50, 14},
    {ControlKind::Button, 1000, "Save Query", 98, 230, 50, 14},
    {ControlKind::DefaultButton, 1, "Start Query", 298, 230, 50, 14},
    {ControlKind::Button, 2, "Cancel", 385, 230, 50, 14},
};

// MS Sans Serif 8: a cell 13 pixels high, an average character 6 wide. Where it is missing, a
// face of the same build at the same size, so that the texts fit their template places.
QFont TemplateFont() {
    // The families are tried in order, and the style hint guides the choice when none of them is
    // installed. The size is set in pixels because the control places are computed for a fixed
    // cell; a point size would change with the screen's resolution and the texts could outgrow
    // their places.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// As the template's controls are drawn: a group box's title stands on its frame line, and a
// radio's or check box's text close to its mark, so that the texts fit their places.
constexpr const char* kTemplateLook =
    "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
    " left: 6px; padding: 0 2px; }"
    "QRadioButton, QCheckBox { spacing: 3px; }";

// A group as an index into the tables and control arrays. The value is not checked, so it must be
// one of the groups that kCriterionGroupCount covers.
std::size_t At(CriterionGroup group) {
    return static_cast<std::size_t>(group);
}

// Form and host text is kept as bytes. This is the way to the screen; Collect takes the way back
// with FromDisplay.
QString ToQt(const std::string& bytes) {
    return ToDisplay(bytes);
}

} // namespace

// The form gets the category names of both countries at once, so a later change of country needs
// no new request to the host. CreateControls has to come before Show, which fills the controls
// through the pointers stored there.
QueryDialog::QueryDialog(QueryDialogHost& host, Messages& messages, FileDialogs& fileDialogs,
                         QWidget* parent)
    : QDialog(parent), host_(host), messages_(messages), fileDialogs_(fileDialogs),
      form_(host.CategoryNames(SiteId::USA), host.CategoryNames(SiteId::UK)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setFont(TemplateFont());
    setStyleSheet(QString::fromLatin1(kTemplateLook));
    setFixedSize(DialogUnitsToPixelsX(kMsSansSerif8Units, kWidthUnits),
                 DialogUnitsToPixelsY(kMsSansSerif8Units, kHeightUnits));
    CreateControls();
    Show();
}

// The controls are children of the dialog and Qt deletes them with it; the map and the arrays only
// point to them.
QueryDialog::~QueryDialog() = default;

int QueryDialog::RadioId(CriterionGroup group, CriterionRadio radio) {
    return kRadioIds[At(group)][static_cast<std::size_t>(radio)];
}

int QueryDialog::AnyBoxId(CriterionGroup group) {
    return kAnyIds[At(group)];
}

// `edit` runs from 0 to kCriterionEditCount - 1 and is not checked. For example, edit 2 of the
// price group, the lower end of "From", gives 1051.
int QueryDialog::EditId(CriterionGroup group, int edit) {
    return kEditIds[At(group)][edit];
}

int QueryDialog::SortRadioId(SortRadio radio) {
    return kSortIds[static_cast<std::size_t>(radio)];
}

// Looks up with find, since operator[] would add a null entry for an unknown identifier and could
// not be used in a const method.
QWidget* QueryDialog::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// Makes one control of the template as a child of the dialog, places it and records it under its
// identifier. Group boxes are siblings of the controls they frame, not their parents, so all
// positions count from the dialog's corner.
QWidget* QueryDialog::Create(const TemplateControl& c) {
    const QString text = QString::fromLatin1(c.text);
    QWidget* control = nullptr;
    switch (c.kind) {
    case ControlKind::GroupBox:
        control = new QGroupBox(text, this);
        break;
    case ControlKind::Radio: {
        // All radios have the dialog as parent, so Qt's automatic exclusion would treat criteria,
        // sort order and country as one group and allow a single selection among them.
        auto* radio = new QRadioButton(text, this);
        // The form decides which radios are selected.
        radio->setAutoExclusive(false);
        control = radio;
        break;
    }
    case ControlKind::CheckBox:
        control = new QCheckBox(text, this);
        break;
    case ControlKind::Edit:
        control = new QLineEdit(this);
        break;
    case ControlKind::Label:
        control = new QLabel(text, this);
        break;
    case ControlKind::List: {
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        // Row numbers are used as indexes into the form's categories, so the list must keep the
        // order in which they were added.
        list->setSortingEnabled(false);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        control = list;
        break;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, this);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus. With this off, Enter goes to the one default button,
        // "Start Query".
        button->setAutoDefault(false);
        button->setDefault(c.kind == ControlKind::DefaultButton);
        control = button;
        break;
    }
    }
    control->setGeometry(DialogUnitsRect(kMsSansSerif8Units, c.x, c.y, c.width, c.height));
    // Many labels and group boxes share identifier 0; recording them would have each replace the
    // one before.
    if (c.id != 0) {
        controls_[c.id] = control;
    }
    return control;
}

// Works in three steps: create the controls from the template, fetch typed pointers to those used
// later, then connect the clicks. Each step relies on the one before.
void QueryDialog::CreateControls() {
    // Group boxes first, so that they stand behind their controls.
    for (const TemplateControl& control : kTemplate) {
        if (control.kind == ControlKind::GroupBox) {
            Create(control);
        }
    }
    for (const TemplateControl& control : kTemplate) {
        if (control.kind != ControlKind::GroupBox) {
            Create(control);
        }
    }
    // Deduces the widget class from the pointer it fills. An identifier that is not in the
    // template, or belongs to another kind of control, leaves the pointer null, so the identifier
    // tables and kTemplate have to change together.
    const auto get = [this]<typename W>(W*& to, int id) { to = qobject_cast<W*>(Control(id)); };
    for (std::size_t g = 0; g < kCriterionGroupCount; ++g) {
        for (std::size_t r = 0; r < kCriterionRadioCount; ++r) {
            get(radios_[g][r], kRadioIds[g][r]);
        }
        for (std::size_t e = 0; e < kCriterionEditCount; ++e) {
            get(edits_[g][e], kEditIds[g][e]);
        }
        get(anyBoxes_[g], kAnyIds[g]);
    }
    for (std::size_t s = 0; s < kSortRadioCount; ++s) {
        get(sortRadios_[s], kSortIds[s]);
    }
    get(currencyLabels_[0], kCurrencyGreaterId);
    get(currencyLabels_[1], kCurrencyLessId);
    get(usaRadio_, kUsaRadioId);
    get(ukRadio_, kUkRadioId);
    get(ascending_, kAscendingId);
    get(typoHunter_, kTypoHunterId);
    get(pageDepth_, kPageDepthId);
    get(keywords_, kKeywordsId);
    get(categories_, kCategoryListId);

    // The signal used is clicked, which setChecked does not emit, so Show can set the buttons
    // without starting another Change. Group and radio are captured by value because the handlers
    // run long after the loop has ended.
    for (int g = 0; g < kCriterionGroupCount; ++g) {
        const auto group = static_cast<CriterionGroup>(g);
        for (int r = 0; r < kCriterionRadioCount; ++r) {
            const auto radio = static_cast<CriterionRadio>(r);
            connect(radios_[At(group)][static_cast<std::size_t>(r)], &QRadioButton::clicked, this,
                    [this, group, radio] {
                        Change([&](QueryForm& form) { form.ClickCriterion(group, radio); });
                    });
        }
        // The new state of the box is passed along, since Collect does not read these boxes.
        connect(anyBoxes_[At(group)], &QCheckBox::clicked, this, [this, group](bool checked) {
            Change([&](QueryForm& form) { form.ClickAny(group, checked); });
        });
    }
    for (int s = 0; s < kSortRadioCount; ++s) {
        const auto radio = static_cast<SortRadio>(s);
        connect(sortRadios_[static_cast<std::size_t>(s)], &QRadioButton::clicked, this,
                [this, radio] { Change([&](QueryForm& form) { form.ClickSort(radio); }); });
    }
    // Change collects the selection while the list still shows the old country's rows; Show then
    // refills the list if the form's categories have become different.
    connect(usaRadio_, &QRadioButton::clicked, this,
            [this] { Change([](QueryForm& form) { form.ClickCountry(SiteId::USA); }); });
    connect(ukRadio_, &QRadioButton::clicked, this,
            [this] { Change([](QueryForm& form) { form.ClickCountry(SiteId::UK); }); });
    // "Start Query" is not tied to accept, because OnStartQuery may refuse and leave the dialog
    // open. The edits, "Ascending ?" and "Typo Hunter ?" need no connection: Collect reads them
    // when their values are wanted.
    const auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    connect(button(kLoadQueryId), &QPushButton::clicked, this, &QueryDialog::OnLoadQuery);
    connect(button(kSaveQueryId), &QPushButton::clicked, this, &QueryDialog::OnSaveQuery);
    connect(button(kStartQueryId), &QPushButton::clicked, this, &QueryDialog::OnStartQuery);
    connect(button(kCancelId), &QPushButton::clicked, this, &QDialog::reject);
}

// Collecting first keeps what has been typed. With "5" typed as page depth and a click on a sort
// radio, Collect stores the 5, the form changes the sort order, and Show writes the 5 back;
// without Collect, Show would restore the older text.
template <typename ChangeFunction> void QueryDialog::Change(ChangeFunction&& change) {
    Collect();
    change(form_);
    Show();
}

// The reference is to the dialog's own form. Later typing reaches it only with the next Collect,
// so call this again for a fresh state.
const QueryForm& QueryDialog::Form() {
    Collect();
    return form_;
}

// Takes texts as they stand; numbers are read from them in ReadFields. The criterion, sort and
// country radios and the "Any" boxes are left out, since their clicks reach the form through
// Change.
void QueryDialog::Collect() {
    for (int g = 0; g < kCriterionGroupCount; ++g) {
        for (int e = 0; e < kCriterionEditCount; ++e) {
            form_.SetCriterionText(
                static_cast<CriterionGroup>(g), e,
                FromDisplay(
                    edits_[static_cast<std::size_t>(g)][static_cast<std::size_t>(e)]->text()));
        }
    }
    form_.SetPageDepthText(FromDisplay(pageDepth_->text()));
    form_.SetKeywords(FromDisplay(keywords_->text()));
    form_.SetAscending(ascending_->isChecked());
    form_.SetTypoHunter(typoHunter_->isChecked());
    // Relies on the last Show having left the list with the form's categories in the same order,
    // so that a row number means the same entry in both.
    for (int row = 0; row < categories_->count(); ++row) {
        form_.SetCategorySelected(static_cast<std::size_t>(row),
                                  categories_->item(row)->isSelected());
    }
}

// Only fills the controls; making the window visible is QWidget's show. Anything typed since the
// last Collect is overwritten, so callers collect first or mean to replace it.
void QueryDialog::Show() {
    for (int g = 0; g < kCriterionGroupCount; ++g) {
        const QueryForm::Group& group = form_.group(static_cast<CriterionGroup>(g));
        const auto at = static_cast<std::size_t>(g);
        for (std::size_t r = 0; r < kCriterionRadioCount; ++r) {
            radios_[at][r]->setChecked(group.selected[r]);
        }
        for (std::size_t e = 0; e < kCriterionEditCount; ++e) {
            edits_[at][e]->setText(ToQt(group.texts[e]));
            // The form also decides which edits accept typing, so a click on a radio or an "Any"
            // box takes effect here.
            edits_[at][e]->setEnabled(group.enabled[e]);
        }
        anyBoxes_[at]->setChecked(group.any);
    }
    for (std::size_t s = 0; s < kSortRadioCount; ++s) {
        sortRadios_[s]->setChecked(form_.sortSelected()[s]);
    }
    usaRadio_->setChecked(form_.site() == SiteId::USA);
    ukRadio_->setChecked(form_.site() == SiteId::UK);
    // The word comes from the site record of the selected country, so both price labels follow a
    // change of country.
    const QString currency = ToQt(host_.Site(form_.site()).currencyWord());
    for (QLabel* label : currencyLabels_) {
        label->setText(currency);
    }
    ascending_->setChecked(form_.ascending());
    typoHunter_->setChecked(form_.typoHunter());
    pageDepth_->setText(ToQt(form_.pageDepthText()));
    keywords_->setText(ToQt(form_.keywords()));

    const std::vector<std::string>& entries = form_.categories();
    // The list is rebuilt only when its entries differ from the form's; otherwise each click would
    // throw away its scroll position. The row loop runs only if the counts agree, which keeps its
    // index within `entries`, and it stops at the first difference.
    bool same = categories_->count() == static_cast<int>(entries.size());
    for (int row = 0; same && row < categories_->count(); ++row) {
        same = categories_->item(row)->text() == ToQt(entries[static_cast<std::size_t>(row)]);
    }
    if (!same) {
        categories_->clear();
        for (const std::string& entry : entries) {
            categories_->addItem(ToQt(entry));
        }
    }
    // Comes after any refill, because clearing the list also drops its selection.
    for (int row = 0; row < categories_->count(); ++row) {
        categories_->item(row)->setSelected(
            form_.categorySelected()[static_cast<std::size_t>(row)]);
    }
}

void QueryDialog::Tell(const std::string& text, const std::string& title) {
    messages_.Show({text, title, MessageButtons::Ok, MessageIcon::None, true});
}

// Can be called after every save or load, as success shows nothing. A content error is told under
// its own title, without the path.
void QueryDialog::TellFileProblem(const std::string& path, const QueryFileStatus& status) {
    switch (status.kind) {
    case QueryFileStatus::Kind::Done:
        break;
    case QueryFileStatus::Kind::ContentError:
        Tell(status.message, kQueryFileErrorTitle);
        break;
    case QueryFileStatus::Kind::CannotOpen:
        // What the file layer said, with the file it was about.
        Tell(path + ": " + status.message, kQueryDialogMessageTitle);
        break;
    }
}

// Collects first, so that the form reads what is on screen now. It returns nothing: after the
// message the caller goes on with what the form holds.
void QueryDialog::ReadFields() {
    Collect();
    const std::optional<NumericField> failed = form_.ReadFields();
    if (!failed) {
        return;
    }
    messages_.Show({NumberMessage(*failed), kQueryDialogMessageTitle, MessageButtons::Ok,
                    MessageIcon::Warning, false});
    // The cast assumes that the identifier of a numeric field always names an edit. Selecting the
    // whole text lets the next typing replace the rejected number.
    if (QWidget* edit = Control(NumericFieldOf(*failed).controlId)) {
        edit->setFocus();
        static_cast<QLineEdit*>(edit)->selectAll();
    }
}

// The file name is asked for first, so that cancelling leaves without any message about the
// fields. The numbers must be read before form_.Query() is taken for the record.
void QueryDialog::OnSaveQuery() {
    const std::optional<QString> chosen = fileDialogs_.SaveFileName(
        this, {QString::fromLatin1(kSaveQueryTitle), QtFileFilter(kQueryFileFilter),
               QString::fromLatin1(kQueryFileExtension)});
    if (!chosen) {
        return;
    }
    ReadFields();
    // Qt's file name is turned into the bytes the file system uses, and the extension is settled
    // before saving, so that a message names the file really written.
    const std::string path = WithQueryFileExtension(QFile::encodeName(*chosen).toStdString());
    TellFileProblem(path, SaveQueryFile(path, ToRecord(form_.Query())));
}

void QueryDialog::OnLoadQuery() {
    const std::optional<QString> chosen = fileDialogs_.OpenFileName(
        this, {QString::fromLatin1(kLoadQueryTitle), QtFileFilter(kQueryFileFilter)});
    if (!chosen) {
        return;
    }
    ReadFields();
    const std::string path = QFile::encodeName(*chosen).toStdString();
    QueryFileStatus status;
    const std::optional<QueryFileRecord> loaded = LoadQueryFile(path, status);
    // Told before the result is tested, so that a failed load is explained. The form has not been
    // touched by the file then, and the dialog stays as it was.
    TellFileProblem(path, status);
    if (!loaded) {
        return;
    }
    // No Collect may come between these two calls: it would put the controls' old contents over
    // the loaded query.
    form_.Load(FromRecord(*loaded));
    Show();
}

void QueryDialog::OnStartQuery() {
    ReadFields();
    // Emptied also when the query is refused for want of a category.
    host_.EmptyResults();
    // The selection was taken in by the Collect within ReadFields. A refusal returns without
    // accept, so the dialog stays open for a category to be chosen.
    if (!form_.AnyCategorySelected()) {
        Tell(kNoCategoryText, kQueryDialogMessageTitle);
        return;
    }
    // The driver turns the names into the index's keys.
    host_.StartQuery(form_.Query());
    // Closes the dialog as accepted, once the host has been given the query.
    accept();
}

} // namespace bidmoor
