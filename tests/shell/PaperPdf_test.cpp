// The PDF writer: a table longer than a page runs on to the next between its rows, under its
// header again, and every page says which it is of how many.

#include "shell/paper/PaperPdf.h"
#include "tests/support/Command.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using zeptest::Output;

// The document is written once and then read back as text, page by page, with pdftotext, which
// must be installed where the test runs.
TEST(PaperPdf, ALongTableBreaksBetweenRowsUnderItsHeaderOnEveryPage) {
    plat::TPaperDocument doc;
    doc.Title = "Título do documento";
    doc.HeaderLines = {"Primeira linha do cabeçalho"};
    doc.PageText = "Página %1 de %2";
    plat::TPaperBlock b;
    b.Heading = "Bloco único";
    plat::TPaperTable t;
    t.Columns = {"Coluna da linha", "Coluna do valor"};
    t.Widths = {3, 1};
    t.AlignRight = {false, true};
    // Enough rows to fill at least the three pages asked for below, so that there is a middle page
    // as well as a first and a last.
    constexpr int kRows = 150;
    for (int i = 1; i <= kRows; ++i)
        t.Rows.push_back({"linha-" + std::to_string(i) + "-xz", std::to_string(i) + ",00"});
    b.Tables.push_back(t);
    doc.Blocks.push_back(b);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("longa.pdf"));
    shell::paper::WritePdf(doc, path);

    const std::string file = "'" + path.toStdString() + "'";
    std::vector<std::string> pages;
    // The number of pages is not known beforehand: pages are asked for one at a time until
    // pdftotext gives no text or the text lacks that page's number.
    for (int p = 1;; ++p) {
        const std::string text = Output("pdftotext -layout -f " + std::to_string(p) + " -l " +
                                        std::to_string(p) + " " + file + " - 2>/dev/null");
        if (text.empty() || text.find("Página " + std::to_string(p)) == std::string::npos)
            break;
        pages.push_back(text);
    }
    ASSERT_GE(pages.size(), 3u);
    // Counts on across the pages without a reset, so a row lost, repeated or out of order at a
    // page break no longer matches its expected number.
    int seen = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const std::string& text = pages[p];
        EXPECT_NE(text.find("Título do documento"), std::string::npos);
        EXPECT_NE(text.find("Coluna da linha"), std::string::npos) << "the header again";
        EXPECT_NE(
            text.find("Página " + std::to_string(p + 1) + " de " + std::to_string(pages.size())),
            std::string::npos);
        // Each row whole on one line of one page, in order.
        for (std::size_t at = text.find("linha-"); at != std::string::npos;
             at = text.find("linha-", at + 1)) {
            ++seen;
            const std::string line = text.substr(at, text.find('\n', at) - at);
            const std::string n = std::to_string(seen);
            // The ending -xz shows that the text is complete: row 12 must read linha-12-xz, so a
            // clipped or wrapped cell fails.
            EXPECT_EQ(line.substr(0, line.find(' ')), "linha-" + n + "-xz");
            EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), n + ",00");
        }
    }
    // Rows missing at the very end break no comparison above; only the total shows them.
    EXPECT_EQ(seen, kRows);
}

} // namespace
