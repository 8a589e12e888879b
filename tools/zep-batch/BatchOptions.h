#pragma once
/// What zep-batch is told on its command line: the login and the batch screen's fields.

#include <optional>
#include <string>
#include <vector>

namespace zepbatch {

/// A selection of the batch screen: every code ("all"), or these codes.
struct TChoice {
    bool All = false;
    std::vector<std::string> Codes;
};

/// The command's settings; the fields follow the batch screen's.
struct TBatchOptions {
    std::string Host = "127.0.0.1";
    int Port = 0;
    std::string Database;
    std::string Operator;
    std::string PasswordFile;
    std::string Package; ///< the module package; empty: beside the program, in ../lib

    std::string Company;
    TChoice Groups, Branches, Assets;
    std::string Date; ///< DD/MM/YYYY
    std::string Type, Motive, Responsible;
    // accounting transfer
    std::string NewGroup, NewType;
    // revaluation
    std::string Closing; ///< "contabil" or "fiscal"; empty when not given
    std::optional<std::string> RemainingLife, RemainingValue;
    std::string Notes;

    /// Builds the run with placeholder numbers and reports it instead of sending it.
    bool Preview = false;
    std::string CsvFile, JsonFile; ///< where the preview goes besides (or instead of) the table
    /// Months of the projection's sums added to the preview (`--projecao`); 0 for none.
    int ProjectionMonths = 0;

    /// `zep-batch relatorio`: the period's register of the company's operations as a PDF.
    bool Report = false;
    std::string From, To; ///< DD/MM/YYYY; both empty: every date
    std::string PdfFile;
};

/// The text to print and the exit code when a command ends right away (help, or arguments it
/// cannot use).
struct TEarlyExit {
    bool Exit = false;
    int ExitCode = 0;
    std::string Message;
};

/// Parsed arguments, or the early exit.
struct TParsed : TEarlyExit {
    TBatchOptions Options;
};

/// Reads the arguments (program name first).
TParsed ParseOptions(int argc, const char* const* argv);

} // namespace zepbatch
