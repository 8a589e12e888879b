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

// Runs the lookup, list and search dialogs over a small in-memory dataset, using keys and clicks.
// The port's calls are modal and return only when the dialog closes, so each test hands its steps
// to WhenModal before making the call, and those steps must end by closing the dialog. What the
// user did is then read from the return value, the dataset's cursor or the vector of chosen keys.
class LookupDialogsTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        TFieldDef code("CDGRUPOBEM", TFieldType::String, 6, "Grupo");
        code.DisplayWidth = 8;
        TFieldDef name("NMGRUPOBEM", TFieldType::String, 40, "Descrição");
        // The final false keeps this field out of the dialogs: records carry three values, but
        // only Grupo and Descrição are expected as headers.
        TFieldDef hidden("IDDEPRECIA", TFieldType::String, 1, "", false);
        cds_.LoadRecords({code, name, hidden},
                         {{TValue("000001"), TValue("Edificações"), TValue("S")},
                          {TValue("000002"), TValue("Máquinas e equipamentos"), TValue("S")},
                          {TValue("000003"), TValue("Veículos"), TValue("S")}});
        dts_.SetDataSet(&cds_);
    }
    static QTableWidget* TableOf(QWidget* w) {
        return w->findChild<QTableWidget*>(QStringLiteral("tblLinhas"));
    }
    TClientDataSet cds_{"qryGrupo"};
    // Declared after cds_ and so destroyed before it, which means the data source never outlives
    // the dataset it points to.
    TDataSource dts_{"dtsGrupo"};
};

TEST_F(LookupDialogsTest, LookupOffersTheVisibleFieldsAndEnterChoosesTheRow) {
    QStringList headers;
    QString title;
    // Headers and title are copied out here because the dialog's widgets can't be relied on once
    // ChooseRow has returned.
    WhenModal([&](QWidget* w) {
        title = w->windowTitle();
        QTableWidget* t = TableOf(w);
        ASSERT_NE(t, nullptr);
        for (int c = 0; c < t->columnCount(); ++c)
            headers << t->horizontalHeaderItem(c)->text();
        EXPECT_EQ(t->rowCount(), 3);
        EXPECT_EQ(t->item(2, 1)->text(), QStringLiteral("Veículos"));
        EXPECT_EQ(QApplication::focusWidget(), t);
        // The dialog opens on row 0, so two Downs reach row 2, whose code is 000003. Enter then
        // moves the dataset's cursor there.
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
    // Starts on the middle record so that Down really has a row to move to. The dialog's current
    // row is separate from the dataset's cursor until Enter is pressed.
    cds_.SetRecNo(2);
    WhenModal([](QWidget* w) {
        QTest::keyClick(TableOf(w), Qt::Key_Down);
        QTest::keyClick(TableOf(w), Qt::Key_Escape);
    });
    EXPECT_FALSE(port_->ChooseRow(dts_, "Grupos de bens"));
    EXPECT_EQ(cds_.RecNo(), 2);
}

TEST_F(LookupDialogsTest, ListMarksWithSpaceAndReturnsKeysInTheDatasetsOrder) {
    // The vector works both ways: keys passed in open already marked, and on acceptance it is
    // replaced by the marked keys.
    std::vector<std::string> chosen{"000003"};
    WhenModal([](QWidget* w) {
        QTableWidget* t = TableOf(w);
        EXPECT_EQ(t->item(2, 0)->checkState(), Qt::Checked);
        QTest::keyClick(t, Qt::Key_Space); // marks the first row
        QTest::keyClick(t, Qt::Key_Return);
    });
    EXPECT_TRUE(port_->ChooseRows(dts_, "CDGRUPOBEM", "Grupos", chosen));
    // 000001 was marked last but comes first, because the result follows the rows and not the
    // order of marking.
    EXPECT_EQ(chosen, (std::vector<std::string>{"000001", "000003"}));

    // This time both keys open marked and Space changes the first row's mark. Escape must drop
    // that change and leave the caller's vector as it was.
    WhenModal([](QWidget* w) {
        QTest::keyClick(TableOf(w), Qt::Key_Space);
        QTest::keyClick(TableOf(w), Qt::Key_Escape);
    });
    EXPECT_FALSE(port_->ChooseRows(dts_, "CDGRUPOBEM", "Grupos", chosen));
    EXPECT_EQ(chosen, (std::vector<std::string>{"000001", "000003"}));
}

TEST_F(LookupDialogsTest, TheDialogsRowsAreCopiedAndExportedAsShown) {
    QString copied, csv, filtered;
    WhenModal([&](QWidget* w) {
        QTableWidget* t = TableOf(w);
        QTest::keyClick(t, Qt::Key_Down);
        // Emptied first so that text left by something else can't satisfy the check.
        QApplication::clipboard()->clear();
        QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        // Taken straight from the table, so no file is involved. Unlike the copy, which holds just
        // the current row separated by tabs, this has the titles, semicolons and CRLF line ends.
        csv = detail::CsvText(*t);
        TypeText(QStringLiteral("VEÍ"));
        filtered = detail::CsvText(*t);
        QTest::keyClick(t, Qt::Key_Escape);
    });
    EXPECT_FALSE(port_->ChooseRow(dts_, "Grupos de bens"));
    EXPECT_EQ(copied, QStringLiteral("000002\tMáquinas e equipamentos\n"));
    EXPECT_EQ(csv, QStringLiteral("Grupo;Descrição\r\n000001;Edificações\r\n000002;Máquinas e "
                                  "equipamentos\r\n000003;Veículos\r\n"));
    EXPECT_EQ(filtered, QStringLiteral("Grupo;Descrição\r\n000003;Veículos\r\n"))
        << "the rows the filter shows";
}

TEST_F(LookupDialogsTest, TypingFiltersTheRowsOverEveryShownColumnAndEnterChoosesTheRowShown) {
    QStringList shownAfterName, shownAfterCode;
    // The filter hides rows without removing them, so rowCount() stays at 3 and isRowHidden() has
    // to be asked for each row.
    auto shown = [](QTableWidget* t) {
        QStringList codes;
        for (int r = 0; r < t->rowCount(); ++r)
            if (!t->isRowHidden(r))
                codes << t->item(r, 0)->text();
        return codes;
    };
    WhenModal([&](QWidget* w) {
        QTableWidget* t = TableOf(w);
        TypeText(QStringLiteral("VEÍ"));
        shownAfterName = shown(t);
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("edtFiltro"))->text(),
                  QStringLiteral("VEÍ"));
        EXPECT_EQ(QApplication::focusWidget(), t) << "the keyboard stays on the rows";
        // One Backspace for each letter of VEÍ. With any of them left, the digits typed next would
        // be added to the old text and match no row.
        Key(Qt::Key_Backspace);
        Key(Qt::Key_Backspace);
        Key(Qt::Key_Backspace);
        // Matches the code column this time: 000002 contains 0002, while 000001 and 000003 do not.
        TypeText(QStringLiteral("0002"));
        shownAfterCode = shown(t);
        Key(Qt::Key_Return);
    });
    EXPECT_TRUE(port_->ChooseRow(dts_, "Grupos de bens"));
    EXPECT_EQ(shownAfterName, QStringList{"000003"});
    EXPECT_EQ(shownAfterCode, QStringList{"000002"});
    EXPECT_EQ(cds_.FieldByName("CDGRUPOBEM").AsString(), "000002");
}

TEST_F(LookupDialogsTest, EnterChoosesNothingWhenTheFilterShowsNoRow) {
    WhenModal([](QWidget* w) {
        // No shown column contains this text, so every row is hidden. Enter must then leave the
        // dialog open, and Escape is needed to end the modal call.
        TypeText(QStringLiteral("xyz"));
        Key(Qt::Key_Return);
        EXPECT_TRUE(w->isVisible()) << "nothing to choose";
        Key(Qt::Key_Escape);
    });
    EXPECT_FALSE(port_->ChooseRow(dts_, "Grupos de bens"));
}

TEST_F(LookupDialogsTest, TheListsFilterKeepsTheMarksItHides) {
    std::vector<std::string> chosen{"000003"};
    WhenModal([](QWidget* w) {
        // Leaves only 000002 in view and hides 000003, which came in marked. The result must hold
        // both, so accepting has to collect marks from hidden rows too.
        TypeText(QStringLiteral("máq"));
        EXPECT_TRUE(TableOf(w)->isRowHidden(2));
        Key(Qt::Key_Space); // marks the one row shown
        Key(Qt::Key_Return);
    });
    EXPECT_TRUE(port_->ChooseRows(dts_, "CDGRUPOBEM", "Grupos", chosen));
    EXPECT_EQ(chosen, (std::vector<std::string>{"000002", "000003"}));
}

TEST_F(LookupDialogsTest, DialogsOpenWideEnoughForEveryTitleAndValue) {
    // Reuses the field definitions with one long description, so the column's width has to follow
    // the value and not just its title.
    cds_.LoadRecords(cds_.FieldDefs(),
                     {{TValue("000001"), TValue("Máquinas, equipamentos e instalações industriais"),
                       TValue("S")}});
    // The same checks run on the lookup first and then on the list. Both are cancelled, so their
    // return values don't matter.
    for (bool list : {false, true}) {
        WhenModal([](QWidget* w) {
            QTableWidget* t = TableOf(w);
            const QFontMetrics fm = t->fontMetrics();
            for (int c = 0; c < t->columnCount(); ++c) {
                // The size hint covers the title with the header's own margins, while the value is
                // measured as bare text. The column must be at least as wide as the larger of the
                // two.
                const int title = t->horizontalHeader()->sectionSizeHint(c);
                const int value = t->item(0, c) ? fm.horizontalAdvance(t->item(0, c)->text()) : 0;
                EXPECT_GE(t->columnWidth(c), std::max(title, value)) << c;
            }
            // A scroll bar with a maximum of 0 has nowhere to scroll, so the columns fit the view.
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
        // Entry 1 is the description, the second visible field.
        w->findChild<QComboBox*>(QStringLiteral("cbbCampo"))->setCurrentIndex(1);
        auto* text = w->findChild<QLineEdit*>(QStringLiteral("edtTexto"));
        // Only Edificações contains ç, and the cursor is already on that row. The search must
        // still report it as row 1.
        text->setText(QStringLiteral("ç"));
        auto* find = w->findChild<QPushButton*>(QStringLiteral("btnLocalizar"));
        find->click();
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblResultado"))->text(),
                  QStringLiteral("Encontrado na linha 1."));
        // Matches Veículos despite the capitals, accented letter included. The cursor stays on
        // that row after the dialog closes.
        text->setText(QStringLiteral("VEÍC"));
        find->click();
        w->close();
    });
    port_->Search(cds_);
    EXPECT_EQ(cds_.FieldByName("CDGRUPOBEM").AsString(), "000003");
}

TEST_F(LookupDialogsTest, SearchGoesOnFromTheFirstRowAndMovesTheListOnlyToTheRowFound) {
    // Puts the cursor on row 3, past the match, so finding row 2 requires going round to the
    // start.
    cds_.Last();
    int moves = 0;
    // Attached after Last(), so that move isn't counted.
    cds_.AfterScroll = [&](TDataSet&) { ++moves; };
    std::vector<QString> results;
    std::vector<int> movesSeen;
    WhenModal([&](QWidget* w) {
        w->findChild<QComboBox*>(QStringLiteral("cbbCampo"))->setCurrentIndex(1);
        auto* text = w->findChild<QLineEdit*>(QStringLiteral("edtTexto"));
        auto* find = w->findChild<QPushButton*>(QStringLiteral("btnLocalizar"));
        auto* result = w->findChild<QLabel*>(QStringLiteral("lblResultado"));
        // From row 3 the first search goes round to row 2, one move. The second finds row 2 again
        // with the cursor already there, and the third finds nothing, so the count stays at 1.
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
