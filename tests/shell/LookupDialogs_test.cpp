// The lookup, list and search dialogs, driven with the keyboard.

#include "ShellTest.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "shell/detail/GridExport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace shell::test {
namespace {

using namespace plat;

// Opens the lookup, list and search dialogs through port_ and works them as a keyboard user would.
// Each call to port_ blocks while its dialog is up, so the steps are handed to WhenModal
// beforehand and must end by closing the dialog, with Return, Escape or close(). The dialogs show
// the three rows of cds_, two of them through dts_. A choice comes back as the dataset's current
// row or as a vector of keys, which the tests check once the call has returned.
class LookupDialogsTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        TFieldDef code("CDGRUPOBEM", TFieldType::String, 6, "Grupo");
        code.DisplayWidth = 8;
        TFieldDef name("NMGRUPOBEM", TFieldType::String, 40, "Descrição");
        // The final false hides the field: the dialogs offer Grupo and Descrição but not this one.
        TFieldDef hidden("IDDEPRECIA", TFieldType::String, 1, "", false);
        cds_.LoadRecords({code, name, hidden},
                         {{TValue("000001"), TValue("Edificações"), TValue("S")},
                          {TValue("000002"), TValue("Máquinas e equipamentos"), TValue("S")},
                          {TValue("000003"), TValue("Veículos"), TValue("S")}});
        dts_.SetDataSet(&cds_);
    }
    static QTableView* TableOf(QWidget* w) {
        return w->findChild<QTableView*>(QStringLiteral("tblLinhas"));
    }
    static QLineEdit* FilterOf(QWidget* w) {
        return w->findChild<QLineEdit*>(QStringLiteral("edtFiltro"));
    }
    /// The texts of a column in the rows shown, and whether each is marked.
    static QStringList Shown(QTableView* t, int column) {
        QStringList texts;
        // Filtered rows are hidden in the view but stay in the model, so row numbers do not shift
        // while a filter is on.
        for (int r = 0; r < t->model()->rowCount(); ++r)
            if (!t->isRowHidden(r))
                texts << t->model()->index(r, column).data().toString();
        return texts;
    }
    static bool Marked(QTableView* t, int row) {
        // The mark is the check state of column 0. In the list dialog the fields therefore start
        // at column 1, and the description is column 2 instead of 1.
        return t->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // Declared before dts_, so the dataset is destroyed after the source that points to it.
    TClientDataSet cds_{"qryGrupo"};
    TDataSource dts_{"dtsGrupo"};
};

TEST_F(LookupDialogsTest, LookupOffersTheVisibleFieldsAndEnterChoosesTheRow) {
    QStringList headers;
    QString title;
    WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        QTableView* t = TableOf(w);
        ASSERT_NE(t, nullptr);
        for (int c = 0; c < t->model()->columnCount(); ++c)
            headers << t->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(t->model()->rowCount(), 3);
        EXPECT_EQ(t->model()->index(2, 1).data().toString(), QStringLiteral("Veículos"));
        // The dialog opens with the keyboard on the rows, not on the filter, so the arrow keys
        // work at once.
        EXPECT_EQ(QApplication::focusWidget(), t);
        // From the first row, two steps down reach the third, 000003; Return accepts it and moves
        // the dataset there.
        QTest::keyClick(t, Qt::Key_Down);
        QTest::keyClick(t, Qt::Key_Down);
        QTest::keyClick(t, Qt::Key_Return);
    });
    EXPECT_TRUE(port_->ChooseRow(dts_, "Grupos de bens"));
    EXPECT_EQ(title, QStringLiteral("Grupos de bens"));
    EXPECT_EQ(headers, (QStringList{"Grupo", "Descrição"}));
    EXPECT_EQ(cds_.FieldByName("CDGRUPOBEM").AsString(), "000003");
}

TEST_F(LookupDialogsTest, EscapeCancelsAndLeavesTheCursor) {
    // Row 2 is neither the first nor the row the dialog moves to, so a cursor that was reset or
    // dragged along would show.
    cds_.SetRecNo(2);
    WhenModal([](QWidget* w) {
        QTest::keyClick(TableOf(w), Qt::Key_Down);
        QTest::keyClick(TableOf(w), Qt::Key_Escape);
    });
    EXPECT_FALSE(port_->ChooseRow(dts_, "Grupos de bens"));
    EXPECT_EQ(cds_.RecNo(), 2);
}

TEST_F(LookupDialogsTest, ListMarksWithSpaceAndReturnsKeysInTheDatasetsOrder) {
    // The vector carries the marks in and the chosen keys out. 000003 is marked before 000001, yet
    // the result lists 000001 first, because the order is the dataset's and not that of marking.
    std::vector<std::string> chosen{"000003"};
    WhenModal([](QWidget* w) {
        QTableView* t = TableOf(w);
        EXPECT_TRUE(Marked(t, 2));
        QTest::keyClick(t, Qt::Key_Space); // marks the first row
        QTest::keyClick(t, Qt::Key_Return);
    });
    EXPECT_TRUE(port_->ChooseRows(dts_, "CDGRUPOBEM", "Grupos", chosen));
    EXPECT_EQ(chosen, (std::vector<std::string>{"000001", "000003"}));

    // A mark is changed and then dropped with Escape: the call returns false and the vector keeps
    // the earlier choice.
    WhenModal([](QWidget* w) {
        QTest::keyClick(TableOf(w), Qt::Key_Space);
        QTest::keyClick(TableOf(w), Qt::Key_Escape);
    });
    EXPECT_FALSE(port_->ChooseRows(dts_, "CDGRUPOBEM", "Grupos", chosen));
    EXPECT_EQ(chosen, (std::vector<std::string>{"000001", "000003"}));
}

TEST_F(LookupDialogsTest, TheDialogsRowsAreCopiedAndExportedAsShown) {
    QString copied;
    QByteArray csv, filtered;
    WhenModal([&](QWidget* w) {
        QTableView* t = TableOf(w);
        QTest::keyClick(t, Qt::Key_Down);
        // Emptied first, so that text left by something else cannot pass for the copied row.
        QApplication::clipboard()->clear();
        QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        // The export reads the table as it stands, so it is taken here, while the dialog is open,
        // and once more after filtering.
        csv = detail::CsvFile(*t);
        TypeText(QStringLiteral("VEÍ"));
        filtered = detail::CsvFile(*t);
        QTest::keyClick(t, Qt::Key_Escape);
    });
    EXPECT_FALSE(port_->ChooseRow(dts_, "Grupos de bens"));
    EXPECT_EQ(copied, QStringLiteral("000002\tMáquinas e equipamentos\n"));
    // The UTF-8 byte order mark opens the file; fields are parted by semicolons and lines end in
    // CR LF, while the clipboard text uses tabs and a plain newline.
    const QByteArray bom = "\xEF\xBB\xBF";
    EXPECT_EQ(csv,
              bom + QStringLiteral("Grupo;Descrição\r\n000001;Edificações\r\n000002;Máquinas e "
                                   "equipamentos\r\n000003;Veículos\r\n")
                        .toUtf8());
    EXPECT_EQ(filtered, bom + QStringLiteral("Grupo;Descrição\r\n000003;Veículos\r\n").toUtf8())
        << "the rows the filter shows";
}

TEST_F(LookupDialogsTest, TypingFiltersTheRowsOverEveryShownColumnAndEnterChoosesTheRowShown) {
    QStringList shownAfterName, shownAfterCode;
    WhenModal([&](QWidget* w) {
        QTableView* t = TableOf(w);
        // Capitals find "Veículos": the filter ignores case, for the accented letter too.
        TypeText(QStringLiteral("VEÍ"));
        shownAfterName = Shown(t, 0);
        EXPECT_EQ(FilterOf(w)->text(), QStringLiteral("VEÍ"));
        EXPECT_EQ(QApplication::focusWidget(), FilterOf(w))
            << "the first character takes the keyboard to the filter";
        // One Backspace for each of the three letters typed; otherwise the next text would be
        // added to them and match nothing.
        Key(Qt::Key_Backspace);
        Key(Qt::Key_Backspace);
        Key(Qt::Key_Backspace);
        // "0002" sits in the middle of 000002 and in no other row, so this shows that the filter
        // matches inside a value and searches the code column as well.
        TypeText(QStringLiteral("0002"));
        shownAfterCode = Shown(t, 0);
        Key(Qt::Key_Return);
    });
    EXPECT_TRUE(port_->ChooseRow(dts_, "Grupos de bens"));
    EXPECT_EQ(shownAfterName, QStringList{"000003"});
    EXPECT_EQ(shownAfterCode, QStringList{"000002"});
    EXPECT_EQ(cds_.FieldByName("CDGRUPOBEM").AsString(), "000002");
}

TEST_F(LookupDialogsTest, EnterChoosesNothingWhenTheFilterShowsNoRow) {
    WhenModal([](QWidget* w) {
        TypeText(QStringLiteral("xyz"));
        // Return must leave the dialog open here, which is why Escape is still needed to end the
        // call.
        Key(Qt::Key_Return);
        EXPECT_TRUE(w->isVisible()) << "nothing to choose";
        Key(Qt::Key_Escape);
    });
    EXPECT_FALSE(port_->ChooseRow(dts_, "Grupos de bens"));
}

// A space in the filter is the filter's: it once marked the row under it, and the run then
// made operations for an asset nobody chose.
TEST_F(LookupDialogsTest, TheListsFilterTakesEveryCharacterAndSpaceMarksOnlyOnTheRows) {
    std::vector<std::string> chosen{"000003"};
    QString filter;
    QStringList shown;
    bool markedWhileTyping = true;
    WhenModal([&](QWidget* w) {
        QTableView* t = TableOf(w);
        TypeText(QStringLiteral("máquinas e"));
        filter = FilterOf(w)->text();
        shown = Shown(t, 2);
        // Row 0 was current when typing began, so a space that reached the table would have marked
        // it.
        markedWhileTyping = Marked(t, 0);
        EXPECT_EQ(QApplication::focusWidget(), FilterOf(w));
        Key(Qt::Key_Tab); // back to the rows
        EXPECT_EQ(QApplication::focusWidget(), t);
        Key(Qt::Key_Space); // marks the one row shown
        Key(Qt::Key_Return);
    });
    EXPECT_TRUE(port_->ChooseRows(dts_, "CDGRUPOBEM", "Grupos", chosen));
    EXPECT_EQ(filter, QStringLiteral("máquinas e"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Máquinas e equipamentos")});
    EXPECT_FALSE(markedWhileTyping) << "no row marked by the space typed";
    EXPECT_EQ(chosen, (std::vector<std::string>{"000002", "000003"}))
        << "the hidden row keeps its mark";
}

TEST_F(LookupDialogsTest, DialogsOpenWideEnoughForEveryTitleAndValue) {
    // One description of 48 characters, more than the 40 in the field's definition, tests the
    // widths against the value itself.
    cds_.LoadRecords(cds_.FieldDefs(),
                     {{TValue("000001"), TValue("Máquinas, equipamentos e instalações industriais"),
                       TValue("S")}});
    // Both dialogs get the same check; in the list the loop over columns takes in the mark column
    // too.
    for (bool list : {false, true}) {
        WhenModal([](QWidget* w) {
            QTableView* t = TableOf(w);
            const QFontMetrics fm = t->fontMetrics();
            for (int c = 0; c < t->model()->columnCount(); ++c) {
                // The size hint is the room the header needs for its title; the column must hold
                // the wider of title and value.
                const int title = t->horizontalHeader()->sectionSizeHint(c);
                const int value = fm.horizontalAdvance(t->model()->index(0, c).data().toString());
                EXPECT_GE(t->columnWidth(c), std::max(title, value)) << c;
            }
            EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0) << "every column in view";
            Key(Qt::Key_Escape);
        });
        std::vector<std::string> chosen;
        if (list)
            port_->ChooseRows(dts_, "CDGRUPOBEM", "Grupos", chosen);
        else
            port_->ChooseRow(dts_, "Grupos de bens");
    }
}

TEST_F(LookupDialogsTest, SearchMovesToTheNextRowContainingTheText) {
    WhenModal([](QWidget* w) {
        // Index 1 is the second visible field, the description.
        w->findChild<QComboBox*>(QStringLiteral("cbbCampo"))->setCurrentIndex(1);
        auto* text = w->findChild<QLineEdit*>(QStringLiteral("edtTexto"));
        // Only "Edificações" contains this letter, and it is the row the dataset is already on: a
        // search also looks at the current row.
        text->setText(QStringLiteral("ç"));
        auto* find = w->findChild<QPushButton*>(QStringLiteral("btnLocalizar"));
        find->click();
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblResultado"))->text(),
                  QStringLiteral("Encontrado na linha 1."));
        text->setText(QStringLiteral("VEÍC"));
        find->click();
        w->close();
    });
    port_->Search(cds_);
    EXPECT_EQ(cds_.FieldByName("CDGRUPOBEM").AsString(), "000003");
}

TEST_F(LookupDialogsTest, SearchGoesOnFromTheFirstRowAndMovesTheListOnlyToTheRowFound) {
    // Starting on row 3, past the match in row 2, makes the search go round to the top.
    cds_.Last();
    int moves = 0;
    // Attached after Last(), so that move is not counted.
    cds_.AfterScroll = [&](TDataSet&) { ++moves; };
    std::vector<QString> results;
    std::vector<int> movesSeen;
    WhenModal([&](QWidget* w) {
        w->findChild<QComboBox*>(QStringLiteral("cbbCampo"))->setCurrentIndex(1);
        auto* text = w->findChild<QLineEdit*>(QStringLiteral("edtTexto"));
        auto* find = w->findChild<QPushButton*>(QStringLiteral("btnLocalizar"));
        auto* result = w->findChild<QLabel*>(QStringLiteral("lblResultado"));
        // The first search goes from row 3 to row 2, one move. The second finds row 2 again and
        // the third finds nothing, so neither moves the dataset and the running count stays at 1.
        for (const char* wanted : {"máquinas", "máquinas", "Terrenos"}) {
            text->setText(QString::fromUtf8(wanted));
            find->click();
            results.push_back(result->text());
            movesSeen.push_back(moves);
        }
        w->close();
    });
    port_->Search(cds_);
    EXPECT_EQ(results, (std::vector<QString>{QStringLiteral("Encontrado na linha 2."),
                                             QStringLiteral("Encontrado na linha 2."),
                                             QStringLiteral("Não encontrado.")}));
    EXPECT_EQ(movesSeen, (std::vector<int>{1, 1, 1}))
        << "one move to the row found; none to find it again, none when nothing is found";
    EXPECT_EQ(cds_.RecNo(), 2);
}

} // namespace
} // namespace shell::test
