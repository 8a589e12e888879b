#pragma once
/// Documents a screen hands to the desktop for paper or for a chart: what they say, never how
/// they are drawn. The shell draws them with its toolkit (a PDF, a chart window); tests read them.

#include <string>
#include <vector>

namespace plat {

/// A table: column titles with relative widths, and rows of the texts shown.
struct TPaperTable {
    std::string Caption;
    std::vector<std::string> Columns;
    std::vector<double> Widths;   ///< relative; one per column
    std::vector<bool> AlignRight; ///< numbers are right-aligned; one per column
    std::vector<std::vector<std::string>> Rows;
    /// Rows from this index on are totals (drawn in bold); Rows.size() for none.
    std::size_t TotalsFrom = static_cast<std::size_t>(-1);
};

/// A part of a document kept together when it fits on a page: a heading, label and value
/// pairs, and tables, each of which may run on to the next page between its rows.
struct TPaperBlock {
    std::string Heading;
    std::vector<std::pair<std::string, std::string>> Fields;
    std::vector<TPaperTable> Tables;
    bool NewPage = false; ///< starts on a page of its own
};

/// A document for paper (A4, portrait). Every page carries the title, the header lines and the
/// page text with "%1" for the page's number and "%2" for the count of pages.
struct TPaperDocument {
    std::string Title;
    std::vector<std::string> HeaderLines;
    std::string PageText;
    /// The message when the file cannot be written, "%1" for its name.
    std::string WriteFailure;
    std::vector<TPaperBlock> Blocks;
};

/// One series of a chart: a value per label of its chart.
struct TChartSeries {
    std::string Name;
    bool Bars = false; ///< bars on the second axis; otherwise a line on the first
    std::vector<double> Values;
};

/// One chart: its labels along the bottom, its series, and one label marked.
struct TChart {
    std::string Title;
    std::string LineAxis, BarAxis; ///< titles of the first and the second value axis
    std::vector<std::string> Labels;
    std::vector<TChartSeries> Series;
    int Marked = -1; ///< index of the marked label; -1 for none
    std::string MarkText;
    TPaperTable Table; ///< the same figures as a table
};

/// A chart window's content: one chart per part, each with its table.
struct TChartDocument {
    std::string Title;
    std::vector<TChart> Charts;
};

} // namespace plat
