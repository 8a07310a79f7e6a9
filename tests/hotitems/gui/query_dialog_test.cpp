// The query dialog on the offscreen platform: its opening state, its radios and Any boxes under
// the mouse, saving and loading query files, and the query it starts.

#include "hotitems/gui/query_dialog.h"
#include "hotitems/query_file.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "support/recording_messages.h"
#include "support/scripted_file_dialogs.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <sstream>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

using G = CriterionGroup;
using R = CriterionRadio;

// Answers the dialog's questions from fixed data and records what the dialog asks of it. Tests
// read the counter and the recorded queries afterwards, so no query driver is needed to see what a
// click on Start Query leads to.
class FakeHost final : public QueryDialogHost {
public:
    // The two name lists have no name in common, so a test can tell from the list's texts alone
    // which site filled it.
    FakeHost()
        : settings_(Settings::Defaults()), usa_(SiteId::USA, settings_.usa),
          uk_(SiteId::UK, settings_.uk) {
        usaNames = {"Antiques", "Books", "Collectibles", "Pottery & Glass"};
        ukNames = {"Antiques & Art", "Baby", "Motors"};
    }
    // A site other than USA gets the UK's answer, here and in CategoryNames, so the two calls
    // agree on the site.
    const MarketplaceSite& Site(SiteId site) const override {
        return site == SiteId::USA ? usa_ : uk_;
    }
    std::vector<std::string> CategoryNames(SiteId site) const override {
        return site == SiteId::USA ? usaNames : ukNames;
    }
    // Counted rather than flagged, so that a test can tell one emptying from two and from none.
    void EmptyResults() override { ++emptied; }
    // A copy is kept, so the query can still be compared after the dialog has closed.
    void StartQuery(const HotItemQuery& query) override { started.push_back(query); }

    std::vector<std::string> usaNames;
    std::vector<std::string> ukNames;
    int emptied = 0;
    std::vector<HotItemQuery> started;

private:
    // Must stay declared above the two sites: members are initialised in the order of declaration,
    // and both sites are built from parts of these settings.
    Settings settings_;
    MarketplaceSite usa_;
    MarketplaceSite uk_;
};

// One shown dialog with everything it talks to. The dialog takes the host, the messages and the
// files by reference, so it must stay the last member: it is then built after them and destroyed
// before them.
struct Fixture {
    FakeHost host;
    test::RecordingMessages messages;
    test::ScriptedFileDialogs files;
    QueryDialog dialog{host, messages, files};

    // The dialog is shown before a test acts, because the mouse clicks, the focus and the
    // visibility checks need a window on the platform. A window that is not exposed in time only
    // logs a warning, and the test goes on.
    Fixture() {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            qWarning("the query dialog was not exposed");
        }
    }
    // Null comes back both for an id without a control and for a control of another class. The
    // callers use the pointer unchecked, so an id has to be asked for with its right type, for
    // example 1060 as an edit.
    template <typename W> W* Get(int id) { return qobject_cast<W*>(dialog.Control(id)); }
    QRadioButton* Radio(int id) { return Get<QRadioButton>(id); }
    QCheckBox* Box(int id) { return Get<QCheckBox>(id); }
    QLineEdit* Edit(int id) { return Get<QLineEdit>(id); }
    QListWidget* List() { return Get<QListWidget>(QueryDialog::kCategoryListId); }
    // QVERIFY returns from this helper only. The calling test is marked as failed but carries on
    // with its next line.
    void Click(int id) {
        QWidget* control = dialog.Control(id);
        QVERIFY(control != nullptr);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    // An item's rectangle is given in the viewport's coordinates, so the click has to go to the
    // viewport and not to the list itself. The row must exist, since the item is not checked.
    void ClickRow(int row) {
        QListWidget* list = List();
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Replaces the old text by key events instead of setText, so the edit goes through the same
    // input handling as with a user. Without the select and the Backspace, typing 12 into a field
    // that holds 0 would not leave just 12.
    void Type(int id, const QString& text) {
        QLineEdit* edit = Edit(id);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // The texts come in the order the messages were shown, so one comparison checks both their
    // number and their wording.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Message& m : messages.shown()) {
            texts.push_back(m.text);
        }
        return texts;
    }
};

// Every control's state in one text, to compare two dialogs or one dialog before and after.
std::string Snapshot(QueryDialog& dialog) {
    std::ostringstream out;
    // Walking the ids upwards gives the same line order for every dialog. The range covers the ids
    // used in these tests, the highest being 1083; a control with an id above 1100 would go
    // unnoticed until the limit is raised.
    for (int id = 1; id <= 1100; ++id) {
        QWidget* control = dialog.Control(id);
        if (control == nullptr) {
            continue;
        }
        // Only the unusual state is written, which keeps the expected text short: an enabled edit
        // gives 1018 '0', a disabled one 1019 disabled '0'.
        out << id << (control->isEnabled() ? "" : " disabled");
        // Push buttons, radios and check boxes all derive from QAbstractButton, so one branch
        // serves the three. A plain push button is not checkable and leaves just its id.
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            out << (button->isChecked() ? " checked" : "");
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            out << " '" << edit->text().toStdString() << "'";
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            out << " '" << label->text().toStdString() << "'";
        } else if (auto* list = qobject_cast<QListWidget*>(control)) {
            // Rows are written in list order and a selected one carries a star, as in [Books*].
            // Two snapshots therefore differ when only the selection differs.
            for (int row = 0; row < list->count(); ++row) {
                out << " [" << list->item(row)->text().toStdString()
                    << (list->item(row)->isSelected() ? "*" : "") << "]";
            }
        }
        out << "\n";
    }
    return out.str();
}

std::vector<std::string> ListTexts(QListWidget* list) {
    std::vector<std::string> texts;
    for (int row = 0; row < list->count(); ++row) {
        texts.push_back(list->item(row)->text().toStdString());
    }
    return texts;
}

} // namespace

// Qt Test runs each private slot as a test of its own. Every one builds a new Fixture, so no test
// depends on what another clicked or typed, and their order is free.
class QueryDialogTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheTemplatesControlsAndState() {
        Fixture f;
        QCOMPARE(
            f.dialog.windowTitle(),
            QStringLiteral("Bidmoor - Please input a new Hot Item Query for real time search"));
        // 444 x 250 dialog units of MS Sans Serif 8.
        QCOMPARE(f.dialog.size(), QSize(666, 406));
        const struct {
            int id;
            const char* text;
        } buttons[] = {
            {1015, "Greater than"},
            {1016, "Less than"},
            {1017, "From"},
            {1038, "Any Bid Range"},
            {1022, "More than"},
            {1023, "Less than"},
            {1024, "From"},
            {1039, "Any Date Range"},
            {1046, "Greater than"},
            {1047, "Less than"},
            {1048, "From"},
            {1040, "Any Price Range"},
            {1035, "Date Ended"},
            {1053, "Item Title"},
            {1054, "Price"},
            {1055, "Bids"},
            {1036, "Ascending ?"},
            {1041, "International (.com)"},
            {1042, "United Kingdom (.co.uk)"},
            {1083, "Typo Hunter ?"},
            {1059, "Load Query"},
            {1000, "Save Query"},
            {1, "Start Query"},
            {2, "Cancel"},
        };
        // The message of QVERIFY2 carries the id, since a null button would otherwise not tell
        // which entry of the table failed.
        for (const auto& b : buttons) {
            auto* button = qobject_cast<QAbstractButton*>(f.dialog.Control(b.id));
            QVERIFY2(button != nullptr, std::to_string(b.id).c_str());
            QCOMPARE(button->text(), QString::fromLatin1(b.text));
        }
        // The default button is the one that Enter presses in a dialog, so Enter starts the query.
        QVERIFY(f.Get<QPushButton>(1)->isDefault());
        // Positions in dialog units of 6 x 13 pixels per 4 x 8.
        QCOMPARE(f.dialog.Control(1)->geometry(), QRect(447, 374, 75, 23));
        // The width of 189 pixels matches 126 units, as 126 x 6 / 4 = 189. The height of 140
        // matches 86 units: 86 x 13 / 8 = 139.75, rounded to the nearest pixel.
        QCOMPARE(f.dialog.Control(1028)->geometry(), QRect(240, 206, 189, 140));
        QCOMPARE(f.dialog.Control(1060)->geometry(), QRect(129, 323, 42, 23));

        // Each of the three criterion groups opens with its first radio checked and only its first
        // edit enabled. Comparing the whole text also catches a control that is missing or has
        // been added within the ids walked. The expected value stands in parentheses of its own
        // here and elsewhere because the macro would split a braced list at its commas.
        QCOMPARE(Snapshot(f.dialog),
                 std::string("1\n"
                             "2\n"
                             "1000\n"
                             "1015 checked\n"
                             "1016\n"
                             "1017\n"
                             "1018 '0'\n"
                             "1019 disabled '0'\n"
                             "1020 disabled '0'\n"
                             "1021 disabled '0'\n"
                             "1022 checked\n"
                             "1023\n"
                             "1024\n"
                             "1027 '0'\n"
                             "1028 [Antiques] [Books] [Collectibles] [Pottery & Glass]\n"
                             "1029 disabled '0'\n"
                             "1030 disabled '0'\n"
                             "1031 disabled '0'\n"
                             "1035 checked\n"
                             "1036 checked\n"
                             "1037 ''\n"
                             "1038\n"
                             "1039\n"
                             "1040\n"
                             "1041 checked\n"
                             "1042\n"
                             "1043 'Dollars'\n"
                             "1044 'Dollars'\n"
                             "1046 checked\n"
                             "1047\n"
                             "1048\n"
                             "1049 '0'\n"
                             "1050 disabled '0'\n"
                             "1051 disabled '0'\n"
                             "1052 disabled '0'\n"
                             "1053\n"
                             "1054\n"
                             "1055\n"
                             "1059\n"
                             "1060 '1'\n"
                             "1083\n"));
    }

    // The edge cases of the Any boxes and radios, clicked with the mouse in each group.
    void anyBoxesAndRadiosUnderTheMouse() {
        // A new dialog for each group keeps the groups apart: each meets the same clicks from the
        // opening state, and a failure cannot come from the group before.
        for (G group : {G::Bids, G::Days, G::Price}) {
            Fixture f;
            const int greater = QueryDialog::RadioId(group, R::Greater);
            const int less = QueryDialog::RadioId(group, R::Less);
            const int from = QueryDialog::RadioId(group, R::Range);
            const int any = QueryDialog::AnyBoxId(group);
            // Within a group, edits 0 and 1 belong to the two single-value radios and edits 2 and
            // 3 are the two ends of the range.
            const auto edit = [&](int e) { return f.Edit(QueryDialog::EditId(group, e)); };
            const auto noRadio = [&] {
                return !f.Radio(greater)->isChecked() && !f.Radio(less)->isChecked() &&
                       !f.Radio(from)->isChecked();
            };

            // From is used because Greater is the opening choice. When the Any box is unchecked
            // later, a return to From proves that the choice was remembered and not just reset.
            f.Click(from);
            QVERIFY(f.Radio(from)->isChecked() && !f.Radio(greater)->isChecked());
            QVERIFY(!edit(0)->isEnabled() && !edit(1)->isEnabled());
            QVERIFY(edit(2)->isEnabled() && edit(3)->isEnabled());

            // Checking the Any box unselects the radios and disables the four edits.
            f.Click(any);
            QVERIFY(f.Box(any)->isChecked());
            QVERIFY(noRadio());
            for (int e = 0; e < 4; ++e) {
                QVERIFY(!edit(e)->isEnabled());
            }
            // A radio clicked meanwhile stays unselected.
            f.Click(less);
            // The click must not be remembered either: if it were, unchecking the Any box below
            // would bring back Less instead of From.
            QVERIFY(noRadio());
            QVERIFY(!edit(1)->isEnabled());
            // Unchecking restores the radio selected before, and its edits only.
            f.Click(any);
            QVERIFY(!f.Box(any)->isChecked());
            QVERIFY(f.Radio(from)->isChecked() && !f.Radio(less)->isChecked());
            QVERIFY(!edit(0)->isEnabled() && !edit(1)->isEnabled());
            QVERIFY(edit(2)->isEnabled() && edit(3)->isEnabled());

            // Clicking the selected radio again keeps it selected.
            f.Click(from);
            QVERIFY(f.Radio(from)->isChecked());
        }
    }

    // The three clicks change a radio, an Any box and the country, each of which updates other
    // controls. Neither the bid count nor the keywords belong to what they update, so both texts
    // have to stay.
    void typedTextsSurviveClicksElsewhere() {
        Fixture f;
        f.Type(1018, QStringLiteral("12"));
        f.Type(1037, QStringLiteral("brass lamp"));
        f.Click(1047);
        f.Click(1040);
        f.Click(1042);
        QCOMPARE(f.Edit(1018)->text(), QStringLiteral("12"));
        QCOMPARE(f.Edit(1037)->text(), QStringLiteral("brass lamp"));
    }

    void theCountryRefillsTheListAndTheCurrency() {
        Fixture f;
        // A row is selected first so that the refill has a selection to lose. Were it kept by row
        // number, Baby would be selected after the change without the user having chosen it.
        f.ClickRow(1);
        QVERIFY(f.List()->item(1)->isSelected());
        f.Click(QueryDialog::kUkRadioId);
        QVERIFY(f.Radio(QueryDialog::kUkRadioId)->isChecked());
        QVERIFY(!f.Radio(QueryDialog::kUsaRadioId)->isChecked());
        QCOMPARE(ListTexts(f.List()),
                 (std::vector<std::string>{"Antiques & Art", "Baby", "Motors"}));
        QVERIFY(f.List()->selectedItems().isEmpty());
        QCOMPARE(f.Get<QLabel>(1043)->text(), QStringLiteral("Pounds"));
        QCOMPARE(f.Get<QLabel>(1044)->text(), QStringLiteral("Pounds"));
        // The way back is tried with a selection too, so the clearing is shown in both directions.
        f.ClickRow(2);
        f.Click(QueryDialog::kUsaRadioId);
        // The first name is enough to tell the lists apart, since the UK list begins with Antiques
        // & Art.
        QCOMPARE(ListTexts(f.List()).front(), std::string("Antiques"));
        QVERIFY(f.List()->selectedItems().isEmpty());
        QCOMPARE(f.Get<QLabel>(1043)->text(), QStringLiteral("Dollars"));
    }

    // Each control changed here ends up different from its opening state. A value that the file
    // failed to carry would show up in the second dialog as the opening value.
    void saveThenLoadRestoresEveryControl() {
        test::TempDir dir;
        Fixture first;
        // The country comes before the rows, because changing it refills the list and drops the
        // selection.
        first.Click(QueryDialog::kUkRadioId);
        first.ClickRow(0);
        first.ClickRow(2);
        first.Type(1037, QStringLiteral("brass lamp"));
        first.Type(1060, QStringLiteral("40"));
        // The range radio has to be clicked before its two edits are typed into, as they are
        // disabled while Greater is selected. The same holds for Less and edit 1029 below.
        first.Click(1017);
        first.Type(1020, QStringLiteral("2"));
        first.Type(1021, QStringLiteral("30"));
        first.Click(1023);
        first.Type(1029, QStringLiteral("5"));
        first.Type(1049, QStringLiteral("15"));
        first.Click(1054);
        first.Click(1036);
        first.Click(1083);
        // Taken before the save so that the comparison after it shows that saving only reads the
        // controls.
        const std::string before = Snapshot(first.dialog);
        // A name typed without extension is saved as .sbqry.
        first.files.Answer(QString::fromStdString(dir.File("lamps")));
        // The answer has to be in place before this click, because the file dialog is asked during
        // the click.
        first.Click(QueryDialog::kSaveQueryId);
        QVERIFY(test::FileExists(dir.File("lamps.sbqry")));
        QVERIFY(first.messages.shown().empty());
        QCOMPARE(Snapshot(first.dialog), before);
        QCOMPARE(first.files.saves.size(), std::size_t{1});
        QCOMPARE(first.files.saves[0].title, QStringLiteral("Save New Bidmoor Query !"));
        QCOMPARE(first.files.saves[0].filter, QStringLiteral("Bidmoor Query File (*.sbqry)"));
        QCOMPARE(first.files.saves[0].defaultExtension, QStringLiteral("sbqry"));

        // A second dialog starts from the opening state, so only the file can bring the settings
        // across. Its host offers the same category names, which lets the saved categories be
        // selected again.
        Fixture second;
        second.files.Answer(QString::fromStdString(dir.File("lamps.sbqry")));
        second.Click(QueryDialog::kLoadQueryId);
        QCOMPARE(second.files.opens.size(), std::size_t{1});
        QCOMPARE(second.files.opens[0].title, QStringLiteral("Choose New Bidmoor Query To Load !"));
        QCOMPARE(second.files.opens[0].filter, QStringLiteral("Bidmoor Query File (*.sbqry)"));
        QVERIFY(second.messages.shown().empty());
        // The snapshots cover the enabled states and the selected rows as well, so the load must
        // also set what follows from the radios, not just the texts.
        QCOMPARE(Snapshot(second.dialog), Snapshot(first.dialog));
    }

    void aQuerySavedWithAnyPriceRangeLoadsWithTheBoxChecked() {
        test::TempDir dir;
        Fixture first;
        // The range with 10 is filled in before the Any box is checked, to show below that neither
        // the radio nor the number comes back from the file.
        first.Click(1048);
        first.Type(1051, QStringLiteral("10"));
        first.Click(1040);
        first.files.Answer(QString::fromStdString(dir.File("any.sbqry")));
        first.Click(QueryDialog::kSaveQueryId);

        Fixture second;
        second.files.Answer(QString::fromStdString(dir.File("any.sbqry")));
        second.Click(QueryDialog::kLoadQueryId);
        QVERIFY(second.Box(1040)->isChecked());
        // The box alone is checked after the load; no radio may be selected beside it, just as
        // when the box is clicked by hand.
        for (int id : {1046, 1047, 1048}) {
            QVERIFY(!second.Radio(id)->isChecked());
        }
        for (int id : {1049, 1050, 1051, 1052}) {
            QCOMPARE(second.Edit(id)->text(), QStringLiteral("0"));
            QVERIFY(!second.Edit(id)->isEnabled());
        }
        // In a dialog that has just loaded the file there is no earlier radio to restore, so
        // unchecking falls back to Greater and its edit. In the dialog that was saved, the range
        // radio had been the choice.
        second.Click(1040);
        QVERIFY(second.Radio(1046)->isChecked());
        QVERIFY(second.Edit(1049)->isEnabled());
        QVERIFY(!second.Edit(1051)->isEnabled());
    }

    void aFileWithNoSortFlagLoadsWithNoSortRadio() {
        test::TempDir dir;
        // The record is written directly because the dialog opens with a sort radio selected, and
        // clicking another one only moves the selection. Site and page depth are all that is set
        // in it.
        QueryFileRecord settings;
        settings.SetSite(QueryFileRecord::kSiteUSA);
        settings.SetPageDepth(2);
        QVERIFY(SaveQueryFile(dir.File("nosort.sbqry"), settings).ok());
        Fixture f;
        f.files.Answer(QString::fromStdString(dir.File("nosort.sbqry")));
        f.Click(QueryDialog::kLoadQueryId);
        // Date Ended is checked when the dialog opens, so the load has to clear it actively and
        // not merely leave the radios alone.
        for (int id : {1035, 1053, 1054, 1055}) {
            QVERIFY(!f.Radio(id)->isChecked());
        }
        // A depth of 2 instead of the opening 1 shows that the values of the file did arrive.
        QCOMPARE(f.Edit(1060)->text(), QStringLiteral("2"));
        // Every group's filter is off, so every Any box is checked.
        for (int id : {1038, 1039, 1040}) {
            QVERIFY(f.Box(id)->isChecked());
        }
    }

    void aDamagedFileLeavesTheDialogAsItWas() {
        test::TempDir dir;
        // The length is given because the bytes contain a zero. Without it the string would end
        // there and the file would be shorter than meant.
        test::WriteFile(dir.File("bad.sbqry"), std::string("\xFF\xFF\x02\x00\x0B\x00CMySet", 12));
        Fixture f;
        // The dialog is changed before the load, so that a failed load which reset the controls
        // would be noticed as well as one which filled in half of the file.
        f.Click(1016);
        f.Type(1019, QStringLiteral("7"));
        f.ClickRow(3);
        const std::string before = Snapshot(f.dialog);
        f.files.Answer(QString::fromStdString(dir.File("bad.sbqry")));
        f.Click(QueryDialog::kLoadQueryId);
        QCOMPARE(f.messages.shown().size(), std::size_t{1});
        // The message carries the full path, so the user can see which file was meant.
        QCOMPARE(f.messages.shown()[0].text, "Cannot Load File :" + dir.File("bad.sbqry"));
        QCOMPARE(f.messages.shown()[0].title, std::string("Bidmoor Error !"));
        QCOMPARE(Snapshot(f.dialog), before);
    }

    void cancelledFileDialogsChangeNothing() {
        Fixture f;
        const std::string before = Snapshot(f.dialog);
        // With no answer given beforehand, the scripted file dialogs behave as if the user had
        // cancelled.
        f.Click(QueryDialog::kLoadQueryId);
        f.Click(QueryDialog::kSaveQueryId);
        // These counts prove that both dialogs were asked. Without them the test would also pass
        // if the buttons did nothing.
        QCOMPARE(f.files.opens.size(), std::size_t{1});
        QCOMPARE(f.files.saves.size(), std::size_t{1});
        QVERIFY(f.messages.shown().empty());
        QCOMPARE(Snapshot(f.dialog), before);
    }

    void aBadNumberIsNamedAndTheSaveGoesOn() {
        test::TempDir dir;
        Fixture f;
        f.Type(1060, QStringLiteral("lots"));
        // An answer is needed although the number is bad, since the save goes on to ask for the
        // file name after the message.
        f.files.Answer(QString::fromStdString(dir.File("deep.sbqry")));
        f.Click(QueryDialog::kSaveQueryId);
        QCOMPARE(f.messages.shown().size(), std::size_t{1});
        QCOMPARE(f.messages.shown()[0].text,
                 std::string("Page Depth: enter a whole number from 1 to 10000."));
        QCOMPARE(f.messages.shown()[0].title, std::string("Bidmoor"));
        // The focus moves to the field at fault, so the user can correct it straight away.
        QCOMPARE(QApplication::focusWidget(), f.dialog.Control(1060));
        // Saved with the page depth the field still held.
        QueryFileStatus status;
        const auto saved = LoadQueryFile(dir.File("deep.sbqry"), status);
        QVERIFY(saved.has_value());
        // The 1 is the value from the opening state: the text "lots" could not be read as a number
        // and did not replace it.
        QCOMPARE(saved->pageDepth(), 1);
    }

    void startQueryWithoutACategoryIsRefused() {
        Fixture f;
        // No row is selected when the dialog opens, so this single click is enough to reach the
        // refusal.
        f.Click(QueryDialog::kStartQueryId);
        QCOMPARE(f.Texts(), std::vector<std::string>{"Please enter at least one category."});
        QCOMPARE(f.messages.shown()[0].title, std::string("Bidmoor"));
        QVERIFY(f.messages.shown()[0].systemModal);
        // The results were emptied all the same; no query started, the dialog stays.
        QCOMPARE(f.host.emptied, 1);
        QVERIFY(f.host.started.empty());
        QVERIFY(f.dialog.isVisible());
    }

    void startQueryHandsTheControlsValues() {
        Fixture f;
        // The lower row is clicked first, so the order of the clicks differs from the order of the
        // list and the expected categories can tell which one counts. Both rows stay selected, as
        // a plain click adds to the selection.
        f.ClickRow(3);
        f.ClickRow(1);
        f.Type(1037, QStringLiteral("teapot"));
        f.Type(1060, QStringLiteral("3"));
        f.Click(1016);
        f.Type(1019, QStringLiteral("9"));
        f.Click(1024);
        f.Type(1030, QStringLiteral("1"));
        f.Type(1031, QStringLiteral("4"));
        // With the Any box checked, the price criterion has to arrive unset. That is why the
        // expected query below says nothing about the price.
        f.Click(1040);
        f.Click(1055);
        // Ascending is checked at the opening, so this click turns it off.
        f.Click(1036);
        f.Click(QueryDialog::kStartQueryId);
        QVERIFY(f.messages.shown().empty());
        QCOMPARE(f.host.emptied, 1);
        QCOMPARE(f.host.started.size(), std::size_t{1});
        HotItemQuery expected;
        expected.criteria.keywords = "teapot";
        expected.pageDepth = 3;
        expected.site = SiteId::USA;
        expected.criteria.bids = {Criterion::Mode::Less, 9};
        // The bounds come from edits 1030 and 1031, in that order: 1 is the lower end and 4 the
        // upper one.
        expected.criteria.days = {Criterion::Mode::Range, 1, 4};
        expected.ascending = false;
        expected.sort = ResultsSort::Bids;
        // By name, in the list's order: the driver turns them into the index's keys.
        expected.categories = {"Books", "Pottery & Glass"};
        // The whole query is compared, so a field that no click touched must still have its
        // default value.
        QVERIFY(f.host.started[0] == expected);
        QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
        QVERIFY(!f.dialog.isVisible());
    }

    void startQueryWithMinusOneBids() {
        Fixture f;
        f.Click(QueryDialog::kUkRadioId);
        f.ClickRow(2);
        // One below the allowed range of 0 to 500, so this number is read correctly but fails the
        // range check, unlike the letters in the page depth test.
        f.Type(1018, QStringLiteral("-1"));
        f.Click(QueryDialog::kStartQueryId);
        // The range check names the field; the query starts nevertheless.
        QCOMPARE(f.Texts(), std::vector<std::string>{
                                "Bid Count, Greater than: enter a whole number from 0 to 500."});
        QCOMPARE(f.host.started.size(), std::size_t{1});
        const HotItemQuery& started = f.host.started[0];
        // -1 is "not chosen": the bid criterion is not set.
        QVERIFY(started.criteria.bids == Criterion{});
        // The days group was not touched and still holds Greater than 0. A zero is thus a real
        // criterion, and only -1 means that nothing was chosen.
        QVERIFY((started.criteria.days == Criterion{Criterion::Mode::Greater, 0}));
        QCOMPARE(started.site, SiteId::UK);
        QCOMPARE(started.categories, std::vector<std::string>{"Motors"});
    }

    void cancelStartsNothing() {
        Fixture f;
        // With a category selected, Start Query would not be refused, so the empty record below is
        // due to Cancel alone.
        f.ClickRow(0);
        f.Click(QueryDialog::kCancelId);
        QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
        // Unlike a refused start, Cancel leaves the earlier results in place.
        QCOMPARE(f.host.emptied, 0);
        QVERIFY(f.host.started.empty());
    }
};

} // namespace bidmoor

// Creates the QApplication that widgets need and runs the slots. The generated moc file has to be
// included after the class, because a Q_OBJECT class declared in a .cpp file has its meta-object
// code compiled there.
QTEST_MAIN(bidmoor::QueryDialogTest)
#include "query_dialog_test.moc"
